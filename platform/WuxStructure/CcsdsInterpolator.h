#pragma once

class CommonFileCcsds;

/*!
 * \brief Interpolation of time-tagged vectors, as orbit files ask for it.
 *
 * Times are seconds; callers pass them relative to a nearby node so that the differences keep
 * their precision. Nothing here allocates: node counts are bounded by maxNodes.
 */
class CcsdsInterpolator
{
public:
    static constexpr int maxNodes = 33;

    /*!
     * \brief Lagrange polynomial through \a n nodes, \a dim components each.
     * \param t times of the nodes (distinct)
     * \param values node \a i's components at values[i * stride + k]
     * \param out the \a dim components at \a x
     */
    static void lagrange(int n, const double* t, const double* const* values, int dim, double x, double* out);

    /*!
     * \brief Hermite polynomial matching positions and their rates at \a n nodes (degree
     * 2n - 1), for three components.
     * \param pv node \a i: x y z vx vy vz (rates per second)
     */
    static void hermite(int n, const double* t, const double* const* pv, double x, double* out);

    /*!
     * \brief Interpolates the first \a dim values of \a file's lines at \a seconds (from
     * 1950 UTC) as its metadata ask, within the segment that serves the time
     * (CommonFileCcsds::findSegment: the later of overlapping segments, the nearer usable end
     * outside every span); false when the file has no usable lines.
     */
    static bool interpolateFile(const CommonFileCcsds& file, double seconds, int dim, double* out);
};
