/*
 * Evaluates a file's time-tagged vectors at a requested time by fitting a polynomial through the
 * lines around it. interpolateFile picks the segment, clamps to its first and last lines, chooses
 * the method and a window of nodes, then hands them to lagrange or hermite, which keep no state.
 * Both divide by differences of node times, so those times must be distinct.
 */
#include "CcsdsInterpolator.h"

#include "CommonFileCcsds.h"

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
        // Squaring l makes value and slope vanish at the other nodes. The bracket cancels the
        // slope that l2 has at t[i], which is 2 * slope, so this term carries the position alone
        // and wRate the velocity alone.
        const double wValue = (1.0 - 2.0 * slope * dx) * l2;
        const double wRate = dx * l2;
        for (int k = 0; k < 3; ++k)
            out[k] += wValue * pv[i][k] + wRate * pv[i][3 + k];
    }
}

bool CcsdsInterpolator::interpolateFile(const CommonFileCcsds& file, double seconds, int dim, double* out)
{
    double at = seconds;
    const int seg = file.findSegment(seconds, &at);
    if (seg < 0)
        return false;
    unsigned first = 0, end = 0;
    file.getSegmentLines(seg, &first, &end);
    const int count = static_cast<int>(end - first);
    const double t0 = file.getLineSeconds(first);
    const double t1 = file.getLineSeconds(end - 1);
    auto copyLine = [&](unsigned line) {
        const double* v = file.getLineValues(line);
        for (int k = 0; k < dim; ++k)
            out[k] = k < file.getLineValueCount(line) ? v[k] : 0.0;
    };
    seconds = at; // inside the segment's usable span
    // No extrapolation: at or beyond the first or last line, that line is returned as it stands,
    // with missing components set to zero.
    if (seconds <= t0 || count == 1) {
        copyLine(first);
        return true;
    }
    if (seconds >= t1) {
        copyLine(end - 1);
        return true;
    }

    CommonFileCcsds::Interpolation_t method = CommonFileCcsds::eDefaultInterpolation;
    int degree = 0;
    file.getSegmentInterpolation(seg, &method, &degree);
    if (degree < 1)
        degree = 7;
    const bool withRates = file.getLineValueCount(first) >= 6 && dim == 3;
    enum { Lagrange, Hermite, Linear } kind = withRates ? Hermite : Lagrange;
    if (method == CommonFileCcsds::eLinear)
        kind = Linear;
    else if (method == CommonFileCcsds::eLagrange)
        kind = Lagrange;

    // Each Hermite node gives two conditions, so degree 7 needs 4 nodes where Lagrange needs 8.
    int nodes = kind == Linear ? 2 : (kind == Hermite ? std::max(2, (degree + 1) / 2) : degree + 1);
    nodes = std::min({nodes, count, maxNodes});

    // The line at or before the time, then the nodes centred on that interval.
    const unsigned lo = file.lineBefore(seg, seconds);
    int start = static_cast<int>(lo) - (nodes / 2 - 1);
    start = std::max(static_cast<int>(first), std::min(start, static_cast<int>(end) - nodes));

    double t[maxNodes];
    const double* v[maxNodes];
    const double ref = file.getLineSeconds(static_cast<unsigned>(start));
    for (int i = 0; i < nodes; ++i) {
        const unsigned line = static_cast<unsigned>(start + i);
        const int available = file.getLineValueCount(line);
        if (available < dim)
            return false; // lines of another layout (possible in the program's kinds)
        // One line without rates turns the whole fit to Lagrange, because hermite reads six values
        // from each node; the node count stays as chosen.
        if (available < 6)
            kind = kind == Hermite ? Lagrange : kind;
        t[i] = file.getLineSeconds(line) - ref;
        v[i] = file.getLineValues(line);
    }
    if (kind == Hermite)
        hermite(nodes, t, v, seconds - ref, out);
    else
        lagrange(nodes, t, v, dim, seconds - ref, out);
    return true;
}
