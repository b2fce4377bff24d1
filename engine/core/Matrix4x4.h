/*
 * Holds a 4x4 float matrix by value and declares the operations that build, multiply, apply and
 * invert it. A default one is the identity.
 */
#pragma once
#include "engine/core/Quaternion.h"
#include "engine/core/Vector4.h"

namespace engine {

// Column-major 4x4 matrix: m[col * 4 + row]; column vectors (M * v).
struct Matrix4x4 {
    // Columns lie one after another, so at(0, 3), the top of the fourth column, is m[12].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 identity() { return {}; }
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    static Matrix4x4 TRS(Vector3 t, const Quaternion& r, Vector3 s);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    Vector3 MultiplyPoint(Vector3 p) const;  // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 inverse() const;
};

}  // namespace engine
