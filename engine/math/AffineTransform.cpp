/*
 * Applies 2D affine transforms and 4x4 matrices to points and rectangles, and builds new affine
 * transforms from old ones. Each function returns a new value, except affineTransformFromMatrix,
 * which fills a caller's struct. Rectangles are handled through their four corners: each corner
 * goes through the matching point function, and boundingRect folds the results back into an
 * axis-aligned Rect.
 */
#include "math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace reef {

const AffineTransform AffineTransform::IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

namespace {

// Bounding rectangle of four corner points.
Rect boundingRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4)
{
    // The minimum and maximum are taken per axis, so a mirroring transform still gives a
    // non-negative width and height.
    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>(static_cast<double>(t.a) * x + static_cast<double>(t.c) * y +
                                   static_cast<double>(t.tx)),
                static_cast<float>(static_cast<double>(t.b) * x + static_cast<double>(t.d) * y +
                                   static_cast<double>(t.ty)));
}

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float top = rect.getMinY();
    const float bottom = rect.getMaxY();
    // A rotation moves the corners off the axes. For (0,0,2,1) rotated 90 degrees (a=0, b=1, c=-1,
    // d=0) the corners become (0,0), (0,2), (-1,0) and (-1,2), which gives Rect(-1, 0, 1, 2).
    return boundingRect(pointApplyAffineTransform(Vec2(left, top), t),
                        pointApplyAffineTransform(Vec2(right, top), t),
                        pointApplyAffineTransform(Vec2(left, bottom), t),
                        pointApplyAffineTransform(Vec2(right, bottom), t));
}

Vec2 pointApplyTransform(const Vec2& point, const Mat4& m)
{
    Vec3 out;
    // With w = 1 the translation entries m[12] and m[13] are added. With z = 0 the third column
    // has no effect, and the result is not divided by its w.
    m.transformVector(point.x, point.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Rect rectApplyTransform(const Rect& rect, const Mat4& m)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float top = rect.getMinY();
    const float bottom = rect.getMaxY();
    return boundingRect(pointApplyTransform(Vec2(left, top), m),
                        pointApplyTransform(Vec2(right, top), m),
                        pointApplyTransform(Vec2(left, bottom), m),
                        pointApplyTransform(Vec2(right, bottom), m));
}

AffineTransform affineTransformTranslate(const AffineTransform& t, float x, float y)
{
    // The offset is applied first: it passes through t's linear part before it is added to tx and
    // ty. From IDENTITY and (2, 3) this gives tx = 2, ty = 3.
    return {t.a, t.b, t.c, t.d, t.tx + t.a * x + t.c * y, t.ty + t.b * x + t.d * y};
}

AffineTransform affineTransformRotate(const AffineTransform& t, float angle)
{
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    // The rotation is applied first, so t's columns (a,b) and (c,d) are mixed by cos and sin. At
    // angle 0, s = 0 and k = 1, and t comes back unchanged.
    return {k * t.a + s * t.c, k * t.b + s * t.d, k * t.c - s * t.a, k * t.d - s * t.b, t.tx, t.ty};
}

AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    // A point goes through t1 and then t2. t1's translation is carried through t2's linear part,
    // and then t2's own translation is added.
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

Mat4 transformConcat(const Mat4& m1, const Mat4& m2)
{
    Mat4 result(m1);
    result.multiply(m2);
    return result;
}

AffineTransform affineTransformInvert(const AffineTransform& t)
{
    // k is the reciprocal of the 2x2 determinant. For a uniform scale of 2 (a = d = 2), k = 0.25
    // and the inverse has a = d = 0.5.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return {k * t.d,  -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
            k * (t.b * t.tx - t.a * t.ty)};
}

void affineTransformFromMatrix(const Mat4& m, AffineTransform* out)
{
    // In column-major order, m[12] and m[13] are the X and Y translation, and m[0], m[1], m[4],
    // m[5] form the upper-left 2x2 block.
    out->a = m.m[0];
    out->b = m.m[1];
    out->c = m.m[4];
    out->d = m.m[5];
    out->tx = m.m[12];
    out->ty = m.m[13];
}

}  // namespace reef
