// Four-by-four matrices of doubles for the small linear systems of the
// sticking contact. The 3x3 minors are evaluated in single precision, so an
// inverse is good to about single precision although stored in doubles.
#pragma once

struct Vector4d {
    double v[4] = {0.0, 0.0, 0.0, 0.0};

    void clear() { v[0] = v[1] = v[2] = v[3] = 0.0; }
    void set(double a, double b, double c, double d) {
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = d;
    }
    void assign(const Vector4d& other) { *this = other; }
    double& operator[](int i) { return v[i]; }
    double operator[](int i) const { return v[i]; }
};

struct Matrix4d {
    Vector4d row[4];

    Matrix4d() = default;
    Matrix4d(const Vector4d& r0, const Vector4d& r1, const Vector4d& r2, const Vector4d& r3)
        : row{r0, r1, r2, r3} {}
    void assign(const Matrix4d& other) { *this = other; }
    Vector4d& operator[](int i) { return row[i]; }
    const Vector4d& operator[](int i) const { return row[i]; }
};

double cofactorSign(int n);
double det4(const Matrix4d& m);
double cofactor4(const Matrix4d& m, int r, int c);
// The inverse, or the zero matrix when the determinant is exactly 0.
Matrix4d inverse4(const Matrix4d& m);
Vector4d rowTimesMatrix(const Vector4d& v, const Matrix4d& m);
Vector4d matrixTimesVector(const Matrix4d& m, const Vector4d& v);
Matrix4d product4(const Matrix4d& a, const Matrix4d& b);

// The start-up exercise of the inverse: 1000 random matrices inverted and
// multiplied back. Its only lasting effect is advancing the runtime's random
// sequence by 16,000 draws, which the game's later random choices follow.
void testMatrix4();
