#include "CcsdsInterpolator.h"

void CcsdsInterpolator::lagrange(int n, const double* t, const double* const* values, int dim, double x, double* out)
{
    for (int k = 0; k < dim; ++k)
        out[k] = 0.0;
    for (int i = 0; i < n; ++i) {
        double w = 1.0;
        for (int j = 0; j < n; ++j)
            if (j != i)
                w *= (x - t[j]) / (t[i] - t[j]);
        for (int k = 0; k < dim; ++k)
            out[k] += w * values[i][k];
    }
}

void CcsdsInterpolator::hermite(int n, const double* t, const double* const* pv, double x, double* out)
{
    // Lagrange form of the Hermite polynomial: the weights depend on the times only, so they are
    // computed once for the three components.
    out[0] = out[1] = out[2] = 0.0;
    for (int i = 0; i < n; ++i) {
        double l = 1.0;     // L_i(x)
        double slope = 0.0; // L_i'(t_i)
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const double inv = 1.0 / (t[i] - t[j]);
            l *= (x - t[j]) * inv;
            slope += inv;
        }
        const double l2 = l * l;
        const double dx = x - t[i];
        const double wValue = (1.0 - 2.0 * slope * dx) * l2;
        const double wRate = dx * l2;
        for (int k = 0; k < 3; ++k)
            out[k] += wValue * pv[i][k] + wRate * pv[i][3 + k];
    }
}
