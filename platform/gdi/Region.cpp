#include "platform/gdi/Region.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace gdi {

namespace {

const std::vector<Span>& noSpans()
{
    static const std::vector<Span> none;
    return none;
}

bool inside(bool a, bool b, int mode)
{
    switch (mode) {
    case RgnAnd: return a && b;
    case RgnOr: return a || b;
    case RgnXor: return a != b;
    case RgnDiff: return a && !b;
    default: return a;
    }
}

// The runs of one row combined.
std::vector<Span> combineRow(const std::vector<Span>& a, const std::vector<Span>& b, int mode)
{
    std::vector<int> edges;
    edges.reserve(2 * (a.size() + b.size()));
    for (const Span& s : a) {
        edges.push_back(s.left);
        edges.push_back(s.right);
    }
    for (const Span& s : b) {
        edges.push_back(s.left);
        edges.push_back(s.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Span> out;
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int x = edges[k];
        while (ia < a.size() && a[ia].right <= x)
            ++ia;
        while (ib < b.size() && b[ib].right <= x)
            ++ib;
        const bool inA = ia < a.size() && a[ia].left <= x;
        const bool inB = ib < b.size() && b[ib].left <= x;
        if (!inside(inA, inB, mode))
            continue;
        if (!out.empty() && out.back().right == x)
            out.back().right = edges[k + 1];
        else
            out.push_back({x, edges[k + 1]});
    }
    return out;
}

} // namespace

Region Region::fromRect(const Rect& rect)
{
    Region r;
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return r;
    r.top_ = rect.top;
    r.rows_.assign(std::size_t(rect.bottom - rect.top), std::vector<Span>{{rect.left, rect.right}});
    return r;
}

bool Region::contains(int x, int y) const
{
    for (const Span& s : row(y))
        if (x >= s.left && x < s.right)
            return true;
    return false;
}

const std::vector<Span>& Region::row(int y) const
{
    if (y < top_ || y >= bottom())
        return noSpans();
    return rows_[std::size_t(y - top_)];
}

Rect Region::box() const
{
    if (rows_.empty())
        return {};
    int left = INT_MAX, right = INT_MIN;
    for (const auto& spans : rows_) {
        if (spans.empty())
            continue;
        left = std::min(left, spans.front().left);
        right = std::max(right, spans.back().right);
    }
    return {left, top_, right, bottom()};
}

int Region::kind() const
{
    if (rows_.empty())
        return NullRegion;
    const std::vector<Span>& first = rows_.front();
    for (const auto& spans : rows_)
        if (spans.size() != 1 || spans.front().left != first.front().left || spans.front().right != first.front().right)
            return ComplexRegion;
    return SimpleRegion;
}

Region Region::offset(int dx, int dy) const
{
    Region r = *this;
    r.top_ += dy;
    for (auto& spans : r.rows_)
        for (Span& s : spans) {
            s.left += dx;
            s.right += dx;
        }
    return r;
}

Region Region::combine(const Region& a, const Region& b, int mode)
{
    if (mode == RgnCopy)
        return a;
    Region r;
    if (a.isEmpty() && b.isEmpty())
        return r;
    const int top = a.isEmpty() ? b.top_ : b.isEmpty() ? a.top_ : std::min(a.top_, b.top_);
    const int bottom = a.isEmpty() ? b.bottom() : b.isEmpty() ? a.bottom() : std::max(a.bottom(), b.bottom());
    r.top_ = top;
    r.rows_.resize(std::size_t(bottom - top));
    for (int y = top; y < bottom; ++y)
        r.rows_[std::size_t(y - top)] = combineRow(a.row(y), b.row(y), mode);
    r.trim();
    return r;
}

void Region::appendRow(int y, std::vector<Span> spans)
{
    if (rows_.empty()) {
        if (spans.empty())
            return;
        top_ = y;
    }
    while (bottom() < y)
        rows_.emplace_back();
    rows_.push_back(std::move(spans));
}

void Region::trim()
{
    std::size_t first = 0;
    while (first < rows_.size() && rows_[first].empty())
        ++first;
    std::size_t last = rows_.size();
    while (last > first && rows_[last - 1].empty())
        --last;
    if (first == last) {
        rows_.clear();
        top_ = 0;
        return;
    }
    rows_.erase(rows_.begin() + std::ptrdiff_t(last), rows_.end());
    rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(first));
    top_ += int(first);
}

bool Region::operator==(const Region& other) const
{
    if (rows_.size() != other.rows_.size() || (!rows_.empty() && top_ != other.top_))
        return false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].size() != other.rows_[i].size())
            return false;
        for (std::size_t k = 0; k < rows_[i].size(); ++k)
            if (rows_[i][k].left != other.rows_[i][k].left || rows_[i][k].right != other.rows_[i][k].right)
                return false;
    }
    return true;
}

Region fillRegion(const Path& path, int fillMode)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (const Figure& f : path.figures) {
        const std::size_t n = f.points.size();
        if (n < 2)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF a = f.points[i];
            const QPointF b = f.points[(i + 1) % n];
            if (a.y() == b.y() || !std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x())
                || !std::isfinite(b.y()))
                continue;
            if (a.y() < b.y())
                edges.push_back({a.x(), a.y(), b.x(), b.y(), 1});
            else
                edges.push_back({b.x(), b.y(), a.x(), a.y(), -1});
            minY = std::min({minY, a.y(), b.y()});
            maxY = std::max({maxY, a.y(), b.y()});
        }
    }
    Region region;
    if (edges.empty())
        return region;
    // Rows whose centre lies inside the edges' span; far beyond any surface is left out.
    constexpr double limit = 1 << 20;
    const int firstRow = int(std::ceil(std::max(minY, -limit) - 0.5));
    const int lastRow = int(std::ceil(std::min(maxY, limit) - 0.5)); // excluded
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

    struct Crossing {
        double x;
        int dir;
    };
    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    for (int y = firstRow; y < lastRow; ++y) {
        const double yc = y + 0.5;
        while (next < edges.size() && edges[next].y0 <= yc)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= yc; }),
                     active.end());
        crossings.clear();
        for (const Edge* e : active)
            if (e->y0 <= yc)
                crossings.push_back({e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        std::vector<Span> spans;
        int winding = 0;
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            winding += fillMode == Winding ? crossings[k].dir : 1;
            const bool in = fillMode == Winding ? winding != 0 : (winding & 1) != 0;
            if (!in)
                continue;
            // Pixels whose centre x + 0.5 lies in [from, to).
            const double from = std::clamp(crossings[k].x, -limit, limit);
            const double to = std::clamp(crossings[k + 1].x, -limit, limit);
            const int left = int(std::ceil(from - 0.5));
            const int right = int(std::ceil(to - 0.5));
            if (left >= right)
                continue;
            if (!spans.empty() && spans.back().right >= left)
                spans.back().right = std::max(spans.back().right, right);
            else
                spans.push_back({left, right});
        }
        region.appendRow(y, std::move(spans));
    }
    return Region::combine(region, Region(), RgnOr); // drops empty rows at the ends
}

} // namespace gdi
