// The web page's side of the window's platform seams.
#include <emscripten.h>

#include "apps/cafe/window/platform_seams.hpp"

namespace cafe_app {

// A new tab (or the store app, for a market: address on a phone), never this page.
bool open_link(const std::string& url) {
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
}

void reap_openers() {}

// The saved replay as a download from the page's own files (the data folder lives in the page's
// file system); Module.cafeReplaysOffered counts the offers, for the browser test.
void offer_replay(const std::filesystem::path& file) {
  EM_ASM(
      {
        const path = UTF8ToString($0);
        const bytes = FS.readFile(path);
        const link = document.createElement("a");
        link.href = URL.createObjectURL(new Blob([bytes], {
          type:
            "application/octet-stream"
        }));
        link.download = path.split("/").pop();
        document.body.appendChild(link);
        link.click();
        link.remove();
        Module.cafeReplaysOffered = (Module.cafeReplaysOffered || 0) + 1;
        Module.cafeLastReplay = path;
      },
      file.c_str());
}

}  // namespace cafe_app
