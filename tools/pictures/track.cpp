#include "track.h"

#include <algorithm>
#include <limits>

namespace pictures {

namespace {
constexpr double unbounded = std::numeric_limits<double>::infinity();
} // namespace

void TrackBuilder::add(Vertex point, bool standing) {
    if (vertices_.empty()) {
        vertices_.push_back(point);
        anchor_ = point;
        hasLast_ = false;
        low_ = -unbounded;
        high_ = unbounded;
        standing_ = standing;
        return;
    }
    if (standing != standing_ && hasLast_) corner();
    standing_ = standing;
    extend(point);
}

// The last point becomes a vertex and the anchor of the next piece.
void TrackBuilder::corner() {
    vertices_.push_back(last_);
    anchor_ = last_;
    hasLast_ = false;
    low_ = -unbounded;
    high_ = unbounded;
}

void TrackBuilder::extend(Vertex point) {
    const double dt = point.t - anchor_.t;
    if (dt <= 0) {
        // No time between two boundaries: only a change of place needs a vertex.
        if (point.d == anchor_.d && !hasLast_) return;
        if (hasLast_) corner();
        vertices_.push_back(point);
        anchor_ = point;
        return;
    }
    const double slope = (point.d - anchor_.d) / dt;
    const double low = std::max(low_, (point.d - tolerance_ - anchor_.d) / dt);
    const double high = std::min(high_, (point.d + tolerance_ - anchor_.d) / dt);
    // The piece may end at this point only if the line to it still passes every point within
    // the tolerance; a fresh piece takes any point.
    constexpr double slack = 1e-12;
    if (slope >= low - slack && slope <= high + slack) {
        low_ = low;
        high_ = high;
        last_ = point;
        hasLast_ = true;
        return;
    }
    corner();
    extend(point);
}

std::vector<Vertex> TrackBuilder::finish() {
    if (hasLast_) vertices_.push_back(last_);
    std::vector<Vertex> out = std::move(vertices_);
    vertices_.clear();
    hasLast_ = false;
    return out;
}

} // namespace pictures
