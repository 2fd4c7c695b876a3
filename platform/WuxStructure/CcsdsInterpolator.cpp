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
    // Newton's divided differences on doubled nodes z = t0 t0 t1 t1 ...
    const int m = 2 * n;
    double z[2 * maxNodes] = {};
    double q[2 * maxNodes] = {};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < n; ++i) {
            z[2 * i] = z[2 * i + 1] = t[i];
            q[2 * i] = q[2 * i + 1] = pv[i][k];
        }
        // Column by column, in place from the bottom: q[i] becomes f[z_{i-j} .. z_i].
        for (int j = 1; j < m; ++j) {
            for (int i = m - 1; i >= j; --i) {
                const double dz = z[i] - z[i - j];
                if (j == 1 && (i % 2) == 1)
                    q[i] = pv[i / 2][3 + k]; // repeated node: the derivative
                else
                    q[i] = (q[i] - q[i - 1]) / dz;
            }
        }
        double r = q[m - 1];
        for (int i = m - 2; i >= 0; --i)
            r = r * (x - z[i]) + q[i];
        out[k] = r;
    }
}
