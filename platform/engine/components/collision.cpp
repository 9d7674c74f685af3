#include "platform/engine/components/collision.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/components/physics.hpp"

namespace engine {
namespace {

glm::vec3 closest_on_segment(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
  glm::vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  if (len2 < 1e-12f) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Capsule against a box in the box's own frame (axis-aligned, centred on the origin), with the
// faces of the box that the contact point lies on.
struct BoxContact {
  Contact contact;
  glm::vec3 faces[3];
  int face_count = 0;
};

std::optional<BoxContact> segment_box(glm::vec3 a, glm::vec3 b, float r, glm::vec3 h) {
  // Alternating projections between the segment and the box settle on a closest pair: both
  // are convex, and a handful of rounds is within a hair for the sizes characters meet.
  glm::vec3 p = closest_on_segment(a, b, glm::vec3(0.0f));
  glm::vec3 q = glm::clamp(p, -h, h);
  for (int round = 0; round < 4; ++round) {
    p = closest_on_segment(a, b, q);
    q = glm::clamp(p, -h, h);
  }
  glm::vec3 gap = p - q;
  float d = glm::length(gap);
  if (d >= r) return std::nullopt;
  BoxContact out;
  if (d > 1e-5f) {
    out.contact = {gap / d, r - d, q, gap / d};
    for (int i = 0; i < 3; ++i) {
      if (std::abs(q[i]) < h[i] - 1e-5f) continue;
      glm::vec3 face(0.0f);
      face[i] = q[i] >= 0.0f ? 1.0f : -1.0f;
      out.faces[out.face_count++] = face;
    }
    return out;
  }

  // The axis itself runs through the box: push out along the box axis that frees the whole
  // capsule soonest.
  Contact best{glm::vec3(0.0f, 1.0f, 0.0f), INFINITY, q, glm::vec3(0.0f, 1.0f, 0.0f)};
  for (int i = 0; i < 3; ++i) {
    float lo = std::min(a[i], b[i]), hi = std::max(a[i], b[i]);
    float out_plus = h[i] + r - lo, out_minus = hi + h[i] + r;
    glm::vec3 axis(0.0f);
    axis[i] = 1.0f;
    if (out_plus < best.depth) {
      best.normal = axis;
      best.depth = out_plus;
    }
    if (out_minus < best.depth) {
      best.normal = -axis;
      best.depth = out_minus;
    }
  }
  out.contact = best;
  out.faces[out.face_count++] = best.normal;
  return out;
}

}  // namespace

glm::vec3 Capsule::top() const {
  return feet + glm::vec3(0.0f, std::max(height - radius, radius), 0.0f);
}

Bounds Capsule::bounds() const {
  return {bottom() - glm::vec3(radius), top() + glm::vec3(radius)};
}

Bounds obstacle_bounds(const Obstacle& o) {
  if (o.kind == Obstacle::Kind::Sphere)
    return {o.centre - glm::vec3(o.radius), o.centre + glm::vec3(o.radius)};
  glm::vec3 extent = glm::abs(o.axes[0]) * o.half.x + glm::abs(o.axes[1]) * o.half.y +
                     glm::abs(o.axes[2]) * o.half.z;
  return {o.centre - extent, o.centre + extent};
}

std::optional<Contact> capsule_contact(const Capsule& capsule, const Obstacle& o) {
  const float r = capsule.radius;
  if (o.kind == Obstacle::Kind::Sphere) {
    glm::vec3 p = closest_on_segment(capsule.bottom(), capsule.top(), o.centre);
    glm::vec3 gap = p - o.centre;
    float d = glm::length(gap);
    float reach = o.radius + r;
    if (d >= reach) return std::nullopt;
    glm::vec3 n = d > 1e-5f ? gap / d : glm::vec3(0.0f, 1.0f, 0.0f);
    return Contact{n, reach - d, o.centre + n * o.radius, n};
  }
  // Into the box's frame; its axes are orthonormal, so the transpose undoes them.
  glm::mat3 to_local = glm::transpose(o.axes);
  auto local = segment_box(to_local * (capsule.bottom() - o.centre),
                           to_local * (capsule.top() - o.centre), r, o.half);
  if (!local) return std::nullopt;
  Contact c = local->contact;
  c.normal = o.axes * c.normal;
  c.point = o.centre + o.axes * c.point;
  c.face_up = c.normal;  // inside a face, the normal is the face's
  for (int i = 0; i < local->face_count; ++i) {
    glm::vec3 face = o.axes * local->faces[i];
    if (i == 0 || face.y > c.face_up.y) c.face_up = face;
  }
  return c;
}

}  // namespace engine
