#pragma once
// Regions and paths as plain values.
//
// A region is a set of whole pixels, kept as sorted, disjoint runs per row.
// A path is a list of figures (polygons in device coordinates, curves already
// flattened). Filling a path takes the pixels whose centres lie inside it, by
// the alternate (even-odd) or winding (non-zero) rule; edges are exact, with
// no anti-aliasing.
#include "platform/gdi/Geometry.h"

#include <QPointF>

#include <memory>
#include <vector>

namespace gdi {

enum PolyFillMode : int { Alternate = 1, Winding = 2 };

// How combining two regions joins them.
enum RegionMode : int { RgnAnd = 1, RgnOr = 2, RgnXor = 3, RgnDiff = 4, RgnCopy = 5 };

// What a region holds, as the region calls report it.
enum RegionKind : int { RegionError = 0, NullRegion = 1, SimpleRegion = 2, ComplexRegion = 3 };

struct Span {
    int left = 0;
    int right = 0; // excluded
};

class Region {
public:
    Region() = default;
    static Region fromRect(const Rect& rect);

    bool isEmpty() const { return rows_.empty(); }
    bool contains(int x, int y) const;
    // The smallest rectangle around every pixel; all zero when empty.
    Rect box() const;
    // NullRegion, SimpleRegion (one rectangle) or ComplexRegion.
    int kind() const;

    // The runs of row y (empty outside the region).
    const std::vector<Span>& row(int y) const;
    int top() const { return top_; }
    int bottom() const { return top_ + int(rows_.size()); }

    Region offset(int dx, int dy) const;
    static Region combine(const Region& a, const Region& b, int mode);

    // Builds the region from rows in order; used by the path filling.
    void appendRow(int y, std::vector<Span> spans);

    bool operator==(const Region& other) const;

private:
    void trim();

    int top_ = 0;
    std::vector<std::vector<Span>> rows_;
};
using RegionPtr = std::shared_ptr<Region>;

struct Figure {
    std::vector<QPointF> points;
    bool closed = false;
};

struct Path {
    std::vector<Figure> figures;
    bool isEmpty() const { return figures.empty(); }
};

// The pixels inside the path's figures (each closed for filling).
Region fillRegion(const Path& path, int fillMode);

} // namespace gdi
