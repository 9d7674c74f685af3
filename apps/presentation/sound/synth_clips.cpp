#include "apps/presentation/sound/synth_clips.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace cafe_app {
namespace {

constexpr double kTau = 6.283185307179586;

// A small fixed-seed noise source: the same recipe always gives the same sound.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// One-pole low-pass: higher `k` lets more of the highs through.
struct LowPass {
  double k, y = 0.0;
  double operator()(double x) { return y += k * (x - y); }
};

std::vector<float> make(double seconds, int rate, const std::function<double(double)>& at) {
  std::vector<float> out(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(std::clamp(at(static_cast<double>(i) / rate), -1.0, 1.0));
  return out;
}

// A heel on a hard floor: a dull knock under a short scuff of filtered noise.
std::vector<float> footstep(int rate) {
  Noise noise(7);
  LowPass scuff{0.08};
  return make(0.16, rate, [&](double t) {
    const double attack = std::min(1.0, t / 0.004);
    const double knock = std::sin(kTau * (95.0 - 120.0 * t) * t) * std::exp(-t * 38.0);
    const double rub = scuff(noise.next()) * std::exp(-t * 30.0);
    return attack * (0.55 * knock + 0.9 * rub);
  });
}

// A coin's bright tick: two inharmonic partials that die away in a few milliseconds.
std::vector<float> coin_tick(int rate) {
  return make(0.07, rate, [](double t) {
    const double env = std::min(1.0, t / 0.001) * std::exp(-t * 70.0);
    return 0.45 * env * (std::sin(kTau * 2093.0 * t) + 0.6 * std::sin(kTau * 3136.0 * t));
  });
}

// Burning: a low roar of filtered noise with sparse crackles, faded across its ends so it loops
// without a seam.
std::vector<float> fire_crackle(int rate) {
  Noise noise(11), pops(23);
  LowPass roar{0.02}, roar2{0.05};
  const double seconds = 4.0;
  std::vector<float> out = make(seconds, rate, [&, pop_left = 0.0, pop_gain = 0.0](double) mutable {
    double s = 2.2 * roar2(roar(noise.next()));
    if (pop_left <= 0.0 && pops.next() > 0.9992) {
      pop_left = 0.004 + 0.006 * std::abs(pops.next());
      pop_gain = 0.3 + 0.5 * std::abs(pops.next());
    }
    if (pop_left > 0.0) {
      s += pop_gain * noise.next();
      pop_left -= 1.0 / rate;
    }
    return 0.8 * s;
  });
  const std::size_t fade = static_cast<std::size_t>(0.25 * rate);
  for (std::size_t i = 0; i < fade; ++i) {
    // Equal-power blend of the tail into the head: the last `fade` samples are dropped.
    const double a = static_cast<double>(i) / fade;
    const std::size_t tail = out.size() - fade + i;
    out[i] =
        static_cast<float>(out[i] * std::sin(a * kTau / 4) + out[tail] * std::cos(a * kTau / 4));
  }
  out.resize(out.size() - fade);
  return out;
}

// A blow on a body: a falling sine thump under a burst of filtered noise.
struct Blow {
  double seconds, start_hz, fall_hz, thump_decay, thump_gain;
  double noise_k, noise_decay, noise_gain, attack;
  std::uint32_t seed;
};

std::vector<float> blow(const Blow& b, int rate) {
  Noise noise(b.seed);
  LowPass filter{b.noise_k};
  return make(b.seconds, rate, [&](double t) {
    const double thump =
        std::sin(kTau * (b.start_hz - b.fall_hz * t) * t) * std::exp(-t * b.thump_decay);
    const double burst = filter(noise.next()) * std::exp(-t * b.noise_decay);
    return std::min(1.0, t / b.attack) * (b.thump_gain * thump + b.noise_gain * burst);
  });
}

// A fist landing: a deep thump with a bright slap on top.
std::vector<float> punch(int rate) {
  return blow({0.22, 150.0, 350.0, 16.0, 0.8, 0.35, 60.0, 0.7, 0.002, 5}, rate);
}

// Being hit: a lower, longer, duller blow.
std::vector<float> hit(int rate) {
  return blow({0.3, 110.0, 160.0, 11.0, 0.85, 0.08, 25.0, 1.2, 0.003, 9}, rate);
}

// A rubber blade across glass: a swell of band-limited noise.
std::vector<float> wiper(int rate) {
  Noise noise(3);
  LowPass lo{0.3}, hi{0.03};
  const double seconds = 0.45;
  return make(seconds, rate, [&](double t) {
    const double x = noise.next();
    const double band = lo(x) - hi(x);
    return 0.9 * std::sin(t / seconds * kTau / 2) * band;
  });
}

// A small engine ticking over: firing pulses at 36 Hz with their harmonics, shaped by a soft
// clip. Every part repeats a whole number of times in the clip, so it loops without a seam.
std::vector<float> engine_idle(int rate) {
  const double f0 = 36.0;
  return make(2.0, rate, [f0](double t) {
    double pulses = 0.0;
    for (int k = 1; k <= 8; ++k) pulses += std::sin(kTau * k * f0 * t + 0.7 * k) / k;
    const double throb = 0.75 + 0.25 * std::sin(kTau * f0 / 2 * t);
    return 0.6 * std::tanh(1.8 * pulses) * throb;
  });
}

// The player going down: a falling, fading tone.
std::vector<float> dead(int rate) {
  double phase = 0.0;
  return make(0.9, rate, [&, rate](double t) {
    phase += kTau * (420.0 * std::exp(-t * 1.6)) / rate;
    const double env = std::min(1.0, t / 0.01) * std::exp(-t * 3.0);
    return 0.5 * env * (std::sin(phase) + 0.3 * std::sin(2 * phase));
  });
}

}  // namespace

std::optional<std::vector<float>> synthesise_clip(const std::string& recipe, int rate) {
  static const std::map<std::string, std::vector<float> (*)(int)> recipes = {
      {"footstep", footstep},
      {"coin_tick", coin_tick},
      {"fire_crackle", fire_crackle},
      {"punch", punch},
      {"hit", hit},
      {"wiper", wiper},
      {"dead", dead},
      {"engine_idle", engine_idle}};
  auto it = recipes.find(recipe);
  if (it == recipes.end() || rate <= 0) return std::nullopt;
  return it->second(rate);
}

}  // namespace cafe_app
