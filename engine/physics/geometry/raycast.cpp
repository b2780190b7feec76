#include "engine/physics/geometry/raycast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {
namespace {

// Closest point of segment [a, b] to p.
Vec3 ClosestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  if (len2 <= 0) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// First entry of the ray into the sphere, for an origin outside it; false when missed.
bool EnterSphere(const Ray& ray, Vec3 center, float radius, float& t) {
  Vec3 m = ray.origin - center;
  float b = glm::dot(m, ray.direction);
  float c = glm::dot(m, m) - radius * radius;
  if (b > 0) return false;  // outside and pointing away
  float disc = b * b - c;
  if (disc < 0) return false;
  t = std::max(0.0f, -b - std::sqrt(disc));
  return true;
}

}  // namespace

bool RaySphere(const Ray& ray, float maxDistance, Vec3 center, float radius, RayHit& hit) {
  Vec3 m = ray.origin - center;
  if (glm::dot(m, m) < radius * radius) return false;  // starts inside
  float t = 0;
  if (!EnterSphere(ray, center, radius, t) || t > maxDistance) return false;
  hit.distance = t;
  Vec3 n = ray.origin + ray.direction * t - center;
  float len = glm::length(n);
  hit.normal = len > 0 ? n / len : -ray.direction;
  return true;
}

bool RayCapsule(const Ray& ray, float maxDistance, Vec3 a, Vec3 b, float radius, RayHit& hit) {
  Vec3 nearest = ClosestOnSegment(ray.origin, a, b);
  Vec3 off = ray.origin - nearest;
  if (glm::dot(off, off) < radius * radius) return false;  // starts inside

  // The capsule is the union of a finite cylinder and two spheres; the ray, starting outside all
  // of them, enters the union where it first enters any part.
  float best = std::numeric_limits<float>::infinity();
  Vec3 ab = b - a;
  float abab = glm::dot(ab, ab);
  if (abab > 0) {
    Vec3 ao = ray.origin - a;
    float abd = glm::dot(ab, ray.direction);
    float abao = glm::dot(ab, ao);
    float qa = abab - abd * abd;  // zero when the ray runs along the axis: the caps decide then
    if (qa > 1e-8f * abab) {
      float qb = abab * glm::dot(ray.direction, ao) - abao * abd;
      float qc = abab * glm::dot(ao, ao) - abao * abao - radius * radius * abab;
      float disc = qb * qb - qa * qc;
      if (disc >= 0) {
        float t = (-qb - std::sqrt(disc)) / qa;
        float y = abao + t * abd;
        if (t >= 0 && y >= 0 && y <= abab) best = t;
      }
    }
  }
  float t = 0;
  if (EnterSphere(ray, a, radius, t)) best = std::min(best, t);
  if (abab > 0 && EnterSphere(ray, b, radius, t)) best = std::min(best, t);
  if (best == std::numeric_limits<float>::infinity() || best > maxDistance) return false;

  hit.distance = best;
  Vec3 p = ray.origin + ray.direction * best;
  Vec3 n = p - ClosestOnSegment(p, a, b);
  float len = glm::length(n);
  hit.normal = len > 0 ? n / len : -ray.direction;
  return true;
}

bool RayBox(const Ray& ray, float maxDistance, const Shape& box, RayHit& hit) {
  Vec3 rel = ray.origin - box.center;
  float o[3], d[3];
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    o[i] = glm::dot(rel, box.axis[i]);
    d[i] = glm::dot(ray.direction, box.axis[i]);
    if (std::fabs(o[i]) >= box.halfExtents[i]) inside = false;
  }
  if (inside) return false;

  float tEnter = 0, tExit = maxDistance;
  int enterAxis = -1;
  float enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    float h = box.halfExtents[i];
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > h) return false;  // parallel to the slab and outside it
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (-h - o[i]) * inv, t2 = (h - o[i]) * inv;
    float sign = -1;  // entering through the -h face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 >= tEnter) {
      tEnter = t1;
      enterAxis = i;
      enterSign = sign;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  if (enterAxis < 0) {
    // On the surface and running along it: the face the origin lies on is the one touched.
    float most = -1;
    for (int i = 0; i < 3; ++i) {
      float r = box.halfExtents[i] > 0 ? std::fabs(o[i]) / box.halfExtents[i] : 1;
      if (r > most) {
        most = r;
        enterAxis = i;
        enterSign = o[i] >= 0 ? 1.0f : -1.0f;
      }
    }
  }
  hit.distance = tEnter;
  hit.normal = box.axis[enterAxis] * enterSign;
  return true;
}

bool RayShape(const Ray& ray, float maxDistance, const Shape& shape, RayHit& hit) {
  switch (shape.kind) {
    case ShapeKind::Sphere: return RaySphere(ray, maxDistance, shape.center, shape.radius, hit);
    case ShapeKind::Capsule: return RayCapsule(ray, maxDistance, shape.SegmentA(), shape.SegmentB(), shape.radius, hit);
    case ShapeKind::Box: return RayBox(ray, maxDistance, shape, hit);
  }
  return false;
}

Vec3 SafeInverse(Vec3 direction) {
  Vec3 inv;
  for (int i = 0; i < 3; ++i) {
    float d = direction[i];
    if (std::fabs(d) < 1e-20f) d = std::copysign(1e-20f, d);
    inv[i] = 1.0f / d;
  }
  return inv;
}

}  // namespace engine::physics
