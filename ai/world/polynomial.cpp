// Polynomial arithmetic.
#include "ai/world/polynomial.h"

#include <algorithm>

namespace {

// Coefficient of degree k of p (0 when absent).
template <class P>
auto degreeCoefficient(const P& p, int k) {
    using T = std::remove_cvref_t<decltype(p.c[0])>;
    // Degree k sits k places before the last used entry: in {3, 2, 1}, that is 3t² + 2t + 1,
    // degree 0 reads c[2] = 1 and degree 2 reads c[0] = 3.
    return k < p.count ? p.c[p.count - 1 - k] : T();
}

// Builds a polynomial from n coefficients indexed by degree, lowest first.
template <class P, class T>
P fromLowFirst(const std::array<T, 2 * kMaxCoefficients>& low, int n) {
    P p;
    // Cutting the count here drops the highest degrees, because `low` starts at the constant term.
    p.count = std::min(n, kMaxCoefficients);
    for (int k = 0; k < p.count; ++k) p.c[p.count - 1 - k] = low[k];
    return p;
}

double axisOf(const dvector3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

ScalarPolynomial linearPolynomial(double a, double b) {
    ScalarPolynomial p;
    p.count = 2;
    p.c[0] = b;
    p.c[1] = a;
    return p;
}

ScalarPolynomial constantPolynomial(double a) {
    ScalarPolynomial p;
    p.count = 1;
    p.c[0] = a;
    return p;
}

ScalarPolynomial derivative(const ScalarPolynomial& p) {
    ScalarPolynomial d;
    // The lower limit keeps an empty polynomial empty instead of giving it a count of -1; a
    // constant also becomes empty, which evaluates to 0.
    d.count = std::max(p.count - 1, 0);
    // The multiplier is the degree of entry i, and the loop ends before the constant term: {3, 2,
    // 1} becomes {6, 2}.
    for (int i = 0; i < d.count; ++i) d.c[i] = p.c[i] * (p.count - i - 1);
    return d;
}

VectorPolynomial derivative(const VectorPolynomial& p) {
    VectorPolynomial d;
    d.count = std::max(p.count - 1, 0);
    for (int i = 0; i < d.count; ++i) d.c[i] = p.c[i] * static_cast<double>(p.count - i - 1);
    return d;
}

ScalarPolynomial antiderivative(const ScalarPolynomial& p) {
    ScalarPolynomial a;
    // One slot is kept back for the new constant term, so a full array of 24 loses its highest
    // term.
    const int n = std::min(p.count, kMaxCoefficients - 1);
    const int skip = p.count - n;  // highest terms that do not fit
    // Entry i of the result has degree n - i, hence the divisor: {6, 2} becomes {3, 2, 0}. An
    // empty input gives the constant 0 with a count of 1.
    for (int i = 0; i < n; ++i) a.c[i] = p.c[i + skip] / (n - i);
    a.c[n] = 0.0;
    a.count = n + 1;
    return a;
}

ScalarPolynomial operator*(const ScalarPolynomial& a, const ScalarPolynomial& b) {
    std::array<double, 2 * kMaxCoefficients> low{};
    for (int i = 0; i < a.count; ++i)
        for (int j = 0; j < b.count; ++j) low[i + j] += degreeCoefficient(a, i) * degreeCoefficient(b, j);
    // Two full factors give 47 coefficients, which `low` can hold before the cut to 24. An empty
    // factor makes the product empty.
    const int n = (a.count && b.count) ? a.count + b.count - 1 : 0;
    return fromLowFirst<ScalarPolynomial>(low, n);
}

ScalarPolynomial operator*(const ScalarPolynomial& a, double s) {
    ScalarPolynomial r = a;
    for (int i = 0; i < r.count; ++i) r.c[i] *= s;
    return r;
}

ScalarPolynomial operator+(const ScalarPolynomial& a, const ScalarPolynomial& b) {
    std::array<double, 2 * kMaxCoefficients> low{};
    // The longer count is kept even if the leading terms cancel, so a result may begin with zeros.
    const int n = std::max(a.count, b.count);
    for (int k = 0; k < n; ++k) low[k] = degreeCoefficient(a, k) + degreeCoefficient(b, k);
    return fromLowFirst<ScalarPolynomial>(low, n);
}

VectorPolynomial operator+(const VectorPolynomial& a, const VectorPolynomial& b) {
    std::array<dvector3, 2 * kMaxCoefficients> low{};
    const int n = std::max(a.count, b.count);
    for (int k = 0; k < n; ++k) low[k] = degreeCoefficient(a, k) + degreeCoefficient(b, k);
    return fromLowFirst<VectorPolynomial>(low, n);
}

VectorPolynomial operator*(const ScalarPolynomial& a, const dvector3& v) {
    VectorPolynomial r;
    r.count = a.count;
    for (int i = 0; i < a.count; ++i) r.c[i] = v * a.c[i];
    return r;
}

VectorPolynomial operator*(const VectorPolynomial& a, double s) {
    VectorPolynomial r = a;
    for (int i = 0; i < r.count; ++i) r.c[i] = r.c[i] * s;
    return r;
}

ScalarPolynomial component(const VectorPolynomial& p, int axis) {
    ScalarPolynomial s;
    s.count = p.count;
    for (int i = 0; i < p.count; ++i) s.c[i] = axisOf(p.c[i], axis);
    return s;
}

ScalarPolynomial dotProduct(const VectorPolynomial& a, const VectorPolynomial& b) {
    ScalarPolynomial sum;
    // The sum starts out empty, which the addition reads as zero at each degree.
    for (int axis = 0; axis < 3; ++axis) sum = sum + component(a, axis) * component(b, axis);
    return sum;
}

ScalarPolynomial compose(const ScalarPolynomial& p, const ScalarPolynomial& q) {
    ScalarPolynomial r = p.count ? constantPolynomial(p.c[0]) : ScalarPolynomial();
    // Horner's rule with a polynomial in place of t: for t² + 2 and q = t + 3, r goes from 1 to t
    // + 3 to t² + 6t + 11. Terms cut from a long product cannot affect the lower ones kept, since
    // multiplying never lowers a degree.
    for (int i = 1; i < p.count; ++i) r = r * q + constantPolynomial(p.c[i]);
    return r;
}

VectorPolynomial compose(const VectorPolynomial& p, const ScalarPolynomial& q) {
    VectorPolynomial r;
    for (int axis = 0; axis < 3; ++axis) {
        const ScalarPolynomial c = compose(component(p, axis), q);
        // The count has to be final before the second loop, which finds its slots by counting back
        // from the end.
        r.count = std::max(r.count, c.count);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const ScalarPolynomial c = compose(component(p, axis), q);
        // Align at the constant term.
        for (int k = 0; k < c.count; ++k) {
            dvector3& slot = r.c[r.count - 1 - k];
            const double v = c.c[c.count - 1 - k];
            (axis == 0 ? slot.x : axis == 1 ? slot.y : slot.z) = v;
        }
    }
    return r;
}
