#pragma once

#include <vector>

namespace pictures {

// A point of a time-space line: seconds since the start of the run, pixels to the stop line.
struct Vertex {
    double t = 0;
    double d = 0;
};

// A car's distance to its stop line over time, reduced as it comes to a few straight pieces:
// every point lies within `tolerance` pixels of the line through the vertices, and every
// change between standing and driving is a vertex, so a standing car's piece is exactly flat
// from the boundary before its first standing frame to the one after its last. The points of
// a piece all go into one pair of slope bounds: memory is the vertices only.
class TrackBuilder {
public:
    TrackBuilder() = default;
    explicit TrackBuilder(double tolerance) : tolerance_(tolerance) {}

    // The point at a frame boundary; `standing` tells whether the car stood in the frame that
    // ended there (for the first point, in none: pass false).
    void add(Vertex point, bool standing);
    // The vertices so far and the last point; the builder then starts afresh.
    std::vector<Vertex> finish();
    bool empty() const { return vertices_.empty(); }

private:
    void corner();
    void extend(Vertex point);

    double tolerance_ = 0.5; // px
    std::vector<Vertex> vertices_;
    Vertex anchor_; // the last vertex
    Vertex last_;   // the last point taken into the open piece
    bool hasLast_ = false;
    double low_ = 0, high_ = 0; // slopes from the anchor that pass every point of the piece
    bool standing_ = false;
};

} // namespace pictures
