// Polynomials with double or vector coefficients, stored highest degree
// first in fixed arrays, so no operation allocates. The road curves are
// built from them: positions, derivatives, squared speeds and fitted arc
// lengths. Results that would pass the array keep their lowest terms.
#pragma once

#include <array>

#include "ai/world/dvector3.h"

constexpr int kMaxCoefficients = 24;

struct ScalarPolynomial {
    std::array<double, kMaxCoefficients> c{};
    int count = 0;

    // Horner's rule.
    double operator()(double t) const {
        double v = count ? c[0] : 0.0;
        for (int i = 1; i < count; ++i) v = v * t + c[i];
        return v;
    }
};

struct VectorPolynomial {
    std::array<dvector3, kMaxCoefficients> c{};
    int count = 0;

    dvector3 operator()(double t) const {
        dvector3 v = count ? c[0] : dvector3();
        for (int i = 1; i < count; ++i) v = v * t + c[i];
        return v;
    }
};

// a + b t
ScalarPolynomial linearPolynomial(double a, double b);
ScalarPolynomial constantPolynomial(double a);

ScalarPolynomial derivative(const ScalarPolynomial& p);
VectorPolynomial derivative(const VectorPolynomial& p);
// The antiderivative whose value at 0 is 0.
ScalarPolynomial antiderivative(const ScalarPolynomial& p);

ScalarPolynomial operator*(const ScalarPolynomial& a, const ScalarPolynomial& b);
ScalarPolynomial operator*(const ScalarPolynomial& a, double s);
ScalarPolynomial operator+(const ScalarPolynomial& a, const ScalarPolynomial& b);
VectorPolynomial operator+(const VectorPolynomial& a, const VectorPolynomial& b);
// Every coefficient of a scalar polynomial times a vector.
VectorPolynomial operator*(const ScalarPolynomial& a, const dvector3& v);
VectorPolynomial operator*(const VectorPolynomial& a, double s);
// Sum of the componentwise products.
ScalarPolynomial dotProduct(const VectorPolynomial& a, const VectorPolynomial& b);
// One component of a vector polynomial.
ScalarPolynomial component(const VectorPolynomial& p, int axis);
// P(Q(t)).
ScalarPolynomial compose(const ScalarPolynomial& p, const ScalarPolynomial& q);
VectorPolynomial compose(const VectorPolynomial& p, const ScalarPolynomial& q);
