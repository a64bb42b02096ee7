// A 2D affine transform (a, b, c, d, tx, ty) mapping (x, y) to (a*x + c*y + tx, b*x + d*y + ty),
// and the functions that apply, build and combine such transforms and 4x4 matrices in 2D.
#pragma once

#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace reef {

struct AffineTransform {
    float a, b, c, d;
    float tx, ty;

    static const AffineTransform IDENTITY;
};

// The point transformed by t; products and sums are formed in double precision.
Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The bounding rectangle of the four transformed corners.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
// The point (x, y, 0) transformed by m as a point; x and y of the result.
Vec2 pointApplyTransform(const Vec2& point, const Mat4& m);
// The bounding rectangle of the four corners, each taken as (x, y, 0) and transformed by m.
Rect rectApplyTransform(const Rect& rect, const Mat4& m);

// t with a translation applied before it.
AffineTransform affineTransformTranslate(const AffineTransform& t, float x, float y);
// t with a rotation (radians) applied before it.
AffineTransform affineTransformRotate(const AffineTransform& t, float angle);
// t1 followed by t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// m1 x m2.
Mat4 transformConcat(const Mat4& m1, const Mat4& m2);
// The inverse; a zero determinant is not guarded and yields infinities.
AffineTransform affineTransformInvert(const AffineTransform& t);
// The 2D part of a 4x4 matrix: (m[0], m[1], m[4], m[5], m[12], m[13]); Z terms are dropped.
void affineTransformFromMatrix(const Mat4& m, AffineTransform* out);

}  // namespace reef
