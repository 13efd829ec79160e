// Four-by-four double matrices: determinant, cofactors, inverse, products.
#include "physics/matrix4d.h"

#include "platform/crt.h"

namespace {

// A 3x3 minor rounded to floats, as the engine's single-precision matrix
// holds it.
struct Minor3 {
    float e[3][3];
};

// The counters r and c advance only past kept rows and columns, so the remaining entries close up
// in their original order, which the cofactor signs rely on.
Minor3 minorOf(const Matrix4d& m, int skipRow, int skipCol) {
    Minor3 out{};
    int r = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == skipRow) continue;
        int c = 0;
        for (int j = 0; j < 4; ++j) {
            if (j == skipCol) continue;
            out.e[r][c] = static_cast<float>(m[i][j]);
            ++c;
        }
        ++r;
    }
    return out;
}

float cofactor3(const Minor3& m, int r, int c) {
    // Picks the two other indices in ascending order: 0 gives 1 and 2, 1 gives 0 and 2, 2 gives 0
    // and 1.
    int r0 = r == 0 ? 1 : 0, r1 = r == 2 ? 1 : 2;
    int c0 = c == 0 ? 1 : 0, c1 = c == 2 ? 1 : 2;
    float minor = m.e[r0][c0] * m.e[r1][c1] - m.e[r0][c1] * m.e[r1][c0];
    return ((r + c) & 1) ? -minor : minor;
}

float determinant3(const Minor3& m) {
    return m.e[0][0] * cofactor3(m, 0, 0) + m.e[0][1] * cofactor3(m, 0, 1) + m.e[0][2] * cofactor3(m, 0, 2);
}

}  // namespace

double cofactorSign(int n) {
    return (n & 1) ? -1.0 : 1.0;
}

// Laplace expansion along row 0; the float minors are widened first, so the products and the sum
// stay in double.
double det4(const Matrix4d& m) {
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += cofactorSign(i) * m[0][i] * static_cast<double>(determinant3(minorOf(m, 0, i)));
    return sum;
}

double cofactor4(const Matrix4d& m, int r, int c) {
    return cofactorSign(r + c) * static_cast<double>(determinant3(minorOf(m, r, c)));
}

Matrix4d inverse4(const Matrix4d& m) {
    Matrix4d out;
    double d = det4(m);
    // out is still all zeros from Vector4d's initialisers. Only an exact zero stops here; a tiny
    // determinant is still divided by.
    if (d == 0.0) return out;
    Matrix4d t;
    // The inverse is the transposed cofactor matrix over the determinant, so with t = mᵀ,
    // out[0][1] comes from the cofactor of m at row 1, column 0.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t[i][j] = m[j][i];
    double inv = 1.0 / d;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = cofactor4(t, i, j) * inv;
    return out;
}

Vector4d rowTimesMatrix(const Vector4d& v, const Matrix4d& m) {
    Vector4d out;
    for (int k = 0; k < 4; ++k) {
        double s = 0.0;
        for (int n = 0; n < 4; ++n) s += v[n] * m[n][k];
        out[k] = s;
    }
    return out;
}

Vector4d matrixTimesVector(const Matrix4d& m, const Vector4d& v) {
    Vector4d out;
    for (int i = 0; i < 4; ++i) {
        double s = 0.0;
        for (int n = 0; n < 4; ++n) s += m[i][n] * v[n];
        out[i] = s;
    }
    return out;
}

// Row i of a·b is row i of a times b.
Matrix4d product4(const Matrix4d& a, const Matrix4d& b) {
    Matrix4d out;
    for (int i = 0; i < 4; ++i) out[i] = rowTimesMatrix(a[i], b);
    return out;
}

void testMatrix4() {
    for (int n = 0; n < 1000; ++n) {
        Matrix4d m;
        // Maps a draw of 0 to about -1 and one of 32767 to about 1.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = (platform::crtRand() - 16383.5) * 6.103701895199438e-05;
        Matrix4d p = product4(inverse4(m), m);
        // The volatile store must be carried out, so the result counts as used.
        volatile double d = det4(p);
        (void)d;
    }
}
