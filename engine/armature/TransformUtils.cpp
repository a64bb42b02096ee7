/*
 * Converts bone states to matrices and back, and adds or subtracts states field by field.
 * nodeToMatrix builds the matrix columns from the two skews and scales. matrixToNode recovers them
 * with atan2 and column lengths, and transformFromParent chains both to express a state in a
 * parent's frame.
 */
#include "armature/TransformUtils.h"

#include <cmath>

namespace armature {

namespace {
constexpr float kHalfPi = 1.5707964f;

// Inverts nodeToMatrix's general branch: c = scaleY·sin(skewX) and d = scaleY·cos(skewX), so
// atan2(d, c) equals π/2 − skewX. The identity (1, 0, 0, 1) gives both skews 0 and both scales 1.
void decompose(float a, float b, float c, float d, float tx, float ty, BaseData& node)
{
    // (0, 1) and (1, 0) mapped without the translation are the columns (c, d) and (a, b).
    node.skewX = -(std::atan2(d, c) - kHalfPi);
    node.skewY = std::atan2(b, a);
    node.scaleX = std::sqrt(a * a + b * b);
    node.scaleY = std::sqrt(c * c + d * d);
    node.x = tx;
    node.y = ty;
}
}  // namespace

void TransformUtils::nodeToMatrix(const BaseData& node, reef::AffineTransform& matrix)
{
    // This is an exact float comparison. With skewY = −skewX both branches give the same matrix,
    // so this branch only saves two trig calls.
    if (node.skewX == -node.skewY) {
        // A plain rotation: one sine and cosine serve both axes.
        const float sine = std::sin(node.skewX);
        const float cosine = std::cos(node.skewX);
        matrix.a = node.scaleX * cosine;
        matrix.b = node.scaleX * -sine;
        matrix.c = node.scaleY * sine;
        matrix.d = node.scaleY * cosine;
    } else {
        matrix.a = node.scaleX * std::cos(node.skewY);
        matrix.b = node.scaleX * std::sin(node.skewY);
        matrix.c = node.scaleY * std::sin(node.skewX);
        matrix.d = node.scaleY * std::cos(node.skewX);
    }
    matrix.tx = node.x;
    matrix.ty = node.y;
}

void TransformUtils::nodeToMatrix(const BaseData& node, reef::Mat4& matrix)
{
    reef::AffineTransform t;
    nodeToMatrix(node, t);
    // The rest of the 4x4 matrix stays identity. The 2D columns go to m[0], m[1] and m[4], m[5],
    // and the translation to m[12], m[13], the same layout matrixToNode reads back.
    matrix = reef::Mat4::IDENTITY;
    matrix.m[0] = t.a;
    matrix.m[1] = t.b;
    matrix.m[4] = t.c;
    matrix.m[5] = t.d;
    matrix.m[12] = t.tx;
    matrix.m[13] = t.ty;
}

void TransformUtils::matrixToNode(const reef::AffineTransform& matrix, BaseData& node)
{
    decompose(matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty, node);
}

void TransformUtils::matrixToNode(const reef::Mat4& matrix, BaseData& node)
{
    decompose(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13], node);
}

void TransformUtils::transformFromParent(BaseData& node, const BaseData& parentNode)
{
    reef::AffineTransform self;
    reef::AffineTransform parent;
    nodeToMatrix(node, self);
    nodeToMatrix(parentNode, parent);
    // The node's matrix is combined with the inverse of the parent's, and the result is decomposed
    // back into the node, overwriting all six fields.
    const reef::AffineTransform relative = reef::affineTransformConcat(self, reef::affineTransformInvert(parent));
    matrixToNode(relative, node);
}

void TransformUtils::nodeConcat(BaseData& target, const BaseData& source)
{
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformUtils::nodeSub(BaseData& target, const BaseData& source)
{
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    // Scales are added and subtracted rather than multiplied, so a scale of 1 minus a scale of 1
    // leaves 0. Tween::play adds 1 back after nodeSub.
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

}  // namespace armature
