#include "engine/physics/geometry/distance.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <limits>
#include <utility>

namespace engine::physics {
namespace {

using D3 = glm::dvec3;

// A shape's core in double precision: the iteration below subtracts nearly equal points.
struct Core {
  ShapeKind kind;
  D3 center;
  D3 axis[3];
  D3 half;

  // The point of the core nearest to p.
  D3 Nearest(const D3& p) const {
    switch (kind) {
      case ShapeKind::Sphere: return center;
      case ShapeKind::Capsule: return center + axis[0] * glm::clamp(glm::dot(p - center, axis[0]), -half.x, half.x);
      case ShapeKind::Box: {
        D3 q = center;
        for (int i = 0; i < 3; ++i) q += axis[i] * glm::clamp(glm::dot(p - center, axis[i]), -half[i], half[i]);
        return q;
      }
    }
    return center;
  }

  D3 Support(const D3& d) const {
    switch (kind) {
      case ShapeKind::Sphere: return center;
      case ShapeKind::Capsule: return glm::dot(d, axis[0]) >= 0 ? center + axis[0] * half.x : center - axis[0] * half.x;
      case ShapeKind::Box: {
        D3 p = center;
        for (int i = 0; i < 3; ++i) p += axis[i] * (glm::dot(d, axis[i]) >= 0 ? half[i] : -half[i]);
        return p;
      }
    }
    return center;
  }
};

Core MakeCore(const Shape& s, Vec3 offset) {
  Core c;
  c.kind = s.kind;
  c.center = D3(s.center) + D3(offset);
  for (int i = 0; i < 3; ++i) c.axis[i] = D3(s.axis[i]);
  c.half = D3(s.halfExtents);
  return c;
}

struct Vertex {
  D3 w, a, b;  // w = a - b, a point of the Minkowski difference and the two points it came from
};

// The current simplex with the barycentric weights of its closest point to the origin.
struct Simplex {
  Vertex v[4];
  double lambda[4] = {1, 0, 0, 0};
  int count = 0;

  D3 Closest() const {
    D3 p(0);
    for (int i = 0; i < count; ++i) p += v[i].w * lambda[i];
    return p;
  }
  void Keep(std::initializer_list<std::pair<int, double>> kept) {
    Vertex next[4];
    double l[4] = {0, 0, 0, 0};
    int n = 0;
    for (auto [index, weight] : kept) {
      next[n] = v[index];
      l[n] = weight;
      ++n;
    }
    for (int i = 0; i < n; ++i) {
      v[i] = next[i];
      lambda[i] = l[i];
    }
    count = n;
  }
};

void SolveSegment(Simplex& s, int ia, int ib) {
  D3 a = s.v[ia].w, b = s.v[ib].w;
  D3 ab = b - a;
  double len2 = glm::dot(ab, ab);
  double t = len2 > 0 ? -glm::dot(a, ab) / len2 : 0;
  if (t <= 0) {
    s.Keep({{ia, 1.0}});
  } else if (t >= 1) {
    s.Keep({{ib, 1.0}});
  } else {
    s.Keep({{ia, 1 - t}, {ib, t}});
  }
}

double Length2(const D3& p) { return glm::dot(p, p); }

// Closest point of triangle (ia, ib, ic) to the origin, by its Voronoi regions.
void SolveTriangle(Simplex& s, int ia, int ib, int ic) {
  D3 a = s.v[ia].w, b = s.v[ib].w, c = s.v[ic].w;
  D3 ab = b - a, ac = c - a;
  D3 n = glm::cross(ab, ac);
  if (Length2(n) <= 1e-14 * Length2(ab) * Length2(ac) || Length2(n) == 0) {
    // Degenerate (collinear) triangle: the best of its edges.
    Simplex best;
    double bestDist = std::numeric_limits<double>::infinity();
    const int edges[3][2] = {{ia, ib}, {ib, ic}, {ia, ic}};
    for (const auto& e : edges) {
      Simplex t = s;
      SolveSegment(t, e[0], e[1]);
      double d = Length2(t.Closest());
      if (d < bestDist) {
        bestDist = d;
        best = t;
      }
    }
    s = best;
    return;
  }
  double d1 = glm::dot(ab, -a), d2 = glm::dot(ac, -a);
  if (d1 <= 0 && d2 <= 0) return s.Keep({{ia, 1.0}});
  double d3 = glm::dot(ab, -b), d4 = glm::dot(ac, -b);
  if (d3 >= 0 && d4 <= d3) return s.Keep({{ib, 1.0}});
  double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    double t = d1 / (d1 - d3);
    return s.Keep({{ia, 1 - t}, {ib, t}});
  }
  double d5 = glm::dot(ab, -c), d6 = glm::dot(ac, -c);
  if (d6 >= 0 && d5 <= d6) return s.Keep({{ic, 1.0}});
  double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    double t = d2 / (d2 - d6);
    return s.Keep({{ia, 1 - t}, {ic, t}});
  }
  double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    double t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return s.Keep({{ib, 1 - t}, {ic, t}});
  }
  double inv = 1.0 / (va + vb + vc);
  double v = vb * inv, w = vc * inv;
  s.Keep({{ia, 1 - v - w}, {ib, v}, {ic, w}});
}

// Returns true when the origin lies inside the tetrahedron.
bool SolveTetrahedron(Simplex& s) {
  const int faces[4][4] = {{0, 1, 2, 3}, {0, 3, 1, 2}, {0, 2, 3, 1}, {1, 3, 2, 0}};
  D3 p0 = s.v[0].w;
  double volume = glm::dot(glm::cross(s.v[1].w - p0, s.v[2].w - p0), s.v[3].w - p0);
  double scale = Length2(s.v[1].w - p0) + Length2(s.v[2].w - p0) + Length2(s.v[3].w - p0);
  bool degenerate = std::fabs(volume) <= 1e-12 * scale * std::sqrt(scale);
  Simplex best;
  double bestDist = std::numeric_limits<double>::infinity();
  bool outsideAny = false;
  for (const auto& f : faces) {
    D3 a = s.v[f[0]].w, b = s.v[f[1]].w, c = s.v[f[2]].w, d = s.v[f[3]].w;
    D3 n = glm::cross(b - a, c - a);
    double signOrigin = glm::dot(-a, n);
    double signOpposite = glm::dot(d - a, n);
    if (!degenerate && signOrigin * signOpposite >= 0) continue;  // origin on the inner side
    outsideAny = true;
    Simplex t = s;
    SolveTriangle(t, f[0], f[1], f[2]);
    double dist = Length2(t.Closest());
    if (dist < bestDist) {
      bestDist = dist;
      best = t;
    }
  }
  if (!outsideAny) return true;
  s = best;
  return false;
}

// Returns true when the origin lies inside the simplex.
bool Solve(Simplex& s) {
  switch (s.count) {
    case 1: s.lambda[0] = 1; return false;
    case 2: SolveSegment(s, 0, 1); return false;
    case 3: SolveTriangle(s, 0, 1, 2); return false;
    default: return SolveTetrahedron(s);
  }
}

// The closest points of a point or segment core `a` and a box core, when `a` lies wholly beyond
// one face of the box and the end of `a` nearest to that face (it must have one: a segment
// parallel to the face has a whole range of nearest points) projects inside the face. Those
// points are then the end and its projection: unique, and what the iteration below converges
// to, found without it. Resting on a floor or a crate top is the common case of every query.
bool BeyondFace(const Core& a, const Core& box, D3& onA, D3& onBox) {
  constexpr double kGap = 1e-6;  // nearer than this is left to the iteration
  constexpr double kParallel = 1e-6;  // ends this close in height, per unit length: parallel
  constexpr double kInside = 1e-6;  // the projection stays this far (relatively) inside
  D3 lo = a.center, hi = a.center;
  if (a.kind == ShapeKind::Capsule) {
    lo = a.center - a.axis[0] * a.half.x;
    hi = a.center + a.axis[0] * a.half.x;
  }
  for (int k = 0; k < 3; ++k) {
    const D3& n = box.axis[k];
    const double h = box.half[k];
    const double s0 = glm::dot(lo - box.center, n), s1 = glm::dot(hi - box.center, n);
    const double side = s0 > 0 ? 1.0 : -1.0;
    const double u0 = side * s0 - h, u1 = side * s1 - h;  // heights above that face
    if (!(u0 > kGap && u1 > kGap)) continue;
    if (a.kind == ShapeKind::Capsule && std::fabs(u0 - u1) <= kParallel * (1 + 2 * a.half.x)) return false;
    const D3& p = u0 <= u1 ? lo : hi;
    const double u = u0 <= u1 ? u0 : u1;
    for (int j = 0; j < 3; ++j) {
      if (j == k) continue;
      if (std::fabs(glm::dot(p - box.center, box.axis[j])) > box.half[j] - kInside * (1 + box.half[j])) return false;
    }
    onA = p;
    onBox = p - n * (side * u);
    return true;
  }
  return false;
}

CoreDistance Gjk(const Core& A, const Core& B) {
  CoreDistance out;
  D3 pa, pb;
  if ((B.kind == ShapeKind::Box && A.kind != ShapeKind::Box && BeyondFace(A, B, pa, pb)) ||
      (A.kind == ShapeKind::Box && B.kind != ShapeKind::Box && BeyondFace(B, A, pb, pa))) {
    out.onA = Vec3(pa);
    out.onB = Vec3(pb);
    out.distance = static_cast<float>(glm::length(pa - pb));
    return out;
  }
  Simplex s;
  // Start from B's nearest point to A's centre: for a large box next to a small shape that is
  // nearly the answer, and the search converges in a step or two.
  D3 v = A.center - B.Nearest(A.center);
  if (Length2(v) == 0) v = A.center - B.center;
  if (Length2(v) == 0) v = D3(1, 0, 0);
  double prev = std::numeric_limits<double>::infinity();
  constexpr double kRelative = 1e-12;  // squared relative progress that ends the search
  constexpr double kTouching = 1e-14;  // squared distance below which the cores overlap
  for (int iter = 0; iter < 64; ++iter) {
    D3 a = A.Support(-v), b = B.Support(v);
    D3 w = a - b;
    if (s.count > 0) {
      double vv = Length2(v);
      if (vv - glm::dot(v, w) <= kRelative * vv) break;  // w brings the simplex no closer
      bool repeated = false;
      for (int i = 0; i < s.count; ++i) repeated = repeated || Length2(s.v[i].w - w) <= kTouching;
      if (repeated) break;
    }
    s.v[s.count] = {w, a, b};
    ++s.count;
    if (Solve(s)) {
      out.intersecting = true;
      return out;
    }
    v = s.Closest();
    double vv = Length2(v);
    if (vv <= kTouching) {
      out.intersecting = true;
      return out;
    }
    if (vv >= prev) break;  // rounding: no more progress
    prev = vv;
  }
  pa = D3(0);
  pb = D3(0);
  for (int i = 0; i < s.count; ++i) {
    pa += s.v[i].a * s.lambda[i];
    pb += s.v[i].b * s.lambda[i];
  }
  out.onA = Vec3(pa);
  out.onB = Vec3(pb);
  out.distance = static_cast<float>(glm::length(pa - pb));
  return out;
}

// Penetration of two overlapping cores by separating axes: the shortest translation of A that
// separates them. The candidate axes are the face normals of the cores' Minkowski difference.
struct Penetration {
  D3 normal{0, 1, 0};
  double depth = 0;
};

Penetration SeparatingAxes(const Core& A, const Core& B) {
  D3 axes[24];
  int n = 0;
  auto add = [&](D3 axis) {
    double len2 = Length2(axis);
    if (len2 > 1e-12 && n < 24) axes[n++] = axis / std::sqrt(len2);
  };
  D3 edgesA[3], edgesB[3];
  int na = 0, nb = 0;
  auto edgesOf = [](const Core& c, D3* edges, int& count) {
    if (c.kind == ShapeKind::Box) {
      for (int i = 0; i < 3; ++i) edges[count++] = c.axis[i];
    } else if (c.kind == ShapeKind::Capsule && c.half.x > 0) {
      edges[count++] = c.axis[0];
    }
  };
  edgesOf(A, edgesA, na);
  edgesOf(B, edgesB, nb);
  if (A.kind == ShapeKind::Box)
    for (int i = 0; i < 3; ++i) add(A.axis[i]);
  if (B.kind == ShapeKind::Box)
    for (int i = 0; i < 3; ++i) add(B.axis[i]);
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j) add(glm::cross(edgesA[i], edgesB[j]));
  if (A.kind == ShapeKind::Capsule && B.kind == ShapeKind::Capsule && na == 1 && nb == 1) {
    D3 plane = glm::cross(edgesA[0], edgesB[0]);
    add(glm::cross(plane, edgesA[0]));
    add(glm::cross(plane, edgesB[0]));
  }
  if (n == 0) {
    // Points and segments on top of each other: any direction across the segment will do.
    D3 along = na > 0 ? edgesA[0] : (nb > 0 ? edgesB[0] : D3(0, 0, 1));
    add(glm::cross(along, D3(0, 1, 0)));
    add(glm::cross(along, D3(1, 0, 0)));
  }
  Penetration best;
  best.depth = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    const D3& axis = axes[i];
    double minA = glm::dot(A.Support(-axis), axis), maxA = glm::dot(A.Support(axis), axis);
    double minB = glm::dot(B.Support(-axis), axis), maxB = glm::dot(B.Support(axis), axis);
    double up = maxB - minA;  // moving A by +axis this far separates
    double down = maxA - minB;  // moving A by -axis this far separates
    if (up < best.depth) best = {axis, up};
    if (down < best.depth) best = {-axis, down};
  }
  if (best.depth < 0) best.depth = 0;
  return best;
}

}  // namespace

CoreDistance DistanceBetweenCores(const Shape& a, Vec3 offsetA, const Shape& b) {
  return Gjk(MakeCore(a, offsetA), MakeCore(b, Vec3(0)));
}

bool OnBoxEdge(const Shape& box, Vec3 p) {
  Vec3 rel = p - box.center;
  int atBoundary = 0;
  for (int i = 0; i < 3; ++i) {
    float h = box.halfExtents[i];
    if (std::fabs(glm::dot(rel, box.axis[i])) >= h - (1e-4f + 1e-4f * h)) ++atBoundary;
  }
  return atBoundary >= 2;
}

Contact ShapeContact(const Shape& a, const Shape& b) {
  return ShapeContact(a, b, Gjk(MakeCore(a, Vec3(0)), MakeCore(b, Vec3(0))));
}

Contact ShapeContact(const Shape& a, const Shape& b, const CoreDistance& d) {
  Contact c;
  if (!d.intersecting && d.distance > 1e-6f) {
    c.normal = (d.onA - d.onB) / d.distance;
    c.separation = d.distance - a.radius - b.radius;
    c.pointOnB = d.onB + c.normal * b.radius;
    c.onEdge = b.kind == ShapeKind::Box && OnBoxEdge(b, d.onB);
    return c;
  }
  const Core A = MakeCore(a, Vec3(0)), B = MakeCore(b, Vec3(0));
  Penetration p = SeparatingAxes(A, B);
  c.normal = Vec3(p.normal);
  c.separation = -static_cast<float>(p.depth) - a.radius - b.radius;
  // Where A's core reaches deepest into B, carried back out to B's surface along the normal.
  c.pointOnB = Vec3(A.Support(-p.normal) + p.normal * p.depth) + c.normal * b.radius;
  return c;
}

bool ShapesOverlap(const Shape& a, const Shape& b) {
  if (!a.Bounds().Overlaps(b.Bounds())) return false;
  CoreDistance d = Gjk(MakeCore(a, Vec3(0)), MakeCore(b, Vec3(0)));
  return d.intersecting || d.distance < a.radius + b.radius;
}

}  // namespace engine::physics
