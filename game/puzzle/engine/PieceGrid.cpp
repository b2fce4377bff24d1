/*
 * Keeps piece ids bucketed by the table cells their boxes cover, and answers which ids may meet a
 * given box. Place takes the id out of its old cells through Remove, then files it under the span
 * SpanOf computes; Near computes a span the same way and gathers the ids through Mark. cells_
 * keeps the last span of an id, so Remove finds its buckets without scanning the map. A piece that
 * moves must be placed again, or searches use its old box.
 */
#include "game/puzzle/engine/PieceGrid.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// More cells than this on a side and the box goes aside: one huge box must not fill the map.
constexpr int64_t kMaxCellsPerSide = 8;
// 2^30 either way leaves room in an int32_t for the index and for the step past the end of a loop.
constexpr double kCellLimit = 1 << 30;

bool Finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

PieceGrid::PieceGrid(float cellSize, int ids)
    : inverseCell_(1.0 / (cellSize > 0 && std::isfinite(cellSize) ? cellSize : 1.0f)),
      cells_(static_cast<size_t>(std::max(ids, 0))),
      seen_(static_cast<size_t>(std::max(ids, 0)), 0) {}

float PieceGrid::CellSizeFor(std::vector<float> sides) {
    std::erase_if(sides, [](float s) { return !(s > 0) || !std::isfinite(s); });
    if (sides.empty()) return 1.0f;
    // An even count takes the upper of the two middle sides: 1, 9, 2, 4 gives 4.
    auto mid = sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2);
    std::nth_element(sides.begin(), mid, sides.end());
    return *mid;
}

PieceGrid::Span PieceGrid::SpanOf(const engine::Bounds& box) const {
    Span s;
    const engine::Vector3 lo = box.min(), hi = box.max();
    if (!Finite(lo) || !Finite(hi)) {
        s.aside = true;
        return s;
    }
    // Clamping keeps the order too; far-off boxes merely share the edge cells.
    auto cell = [this](float v) {
        return static_cast<int32_t>(
            std::clamp(std::floor(static_cast<double>(v) * inverseCell_), -kCellLimit, kCellLimit));
    };
    s.x0 = cell(lo.x);
    s.x1 = cell(hi.x);
    s.y0 = cell(lo.y);
    s.y1 = cell(hi.y);
    // Cells 0 to 7 stay in the grid, 0 to 8 go aside. The difference is taken in 64 bits because
    // clamped ends can lie 2^31 apart.
    if (int64_t{s.x1} - s.x0 >= kMaxCellsPerSide || int64_t{s.y1} - s.y0 >= kMaxCellsPerSide) s.aside = true;
    return s;
}

void PieceGrid::Remove(int id) {
    Span& s = cells_[static_cast<size_t>(id)];
    if (!s.held) return;
    auto drop = [id](std::vector<int>& list) {
        auto it = std::find(list.begin(), list.end(), id);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    if (s.aside) {
        drop(aside_);
    } else {
        for (int32_t x = s.x0; x <= s.x1; ++x)
            for (int32_t y = s.y0; y <= s.y1; ++y) {
                auto it = grid_.find(Key(x, y));
                if (it != grid_.end()) drop(it->second);
            }
    }
    s.held = false;
}

void PieceGrid::Place(int id, const engine::Bounds& box) {
    if (id < 0 || id >= static_cast<int>(cells_.size())) return;
    Remove(id);
    Span s = SpanOf(box);
    s.held = true;
    if (s.aside) {
        aside_.push_back(id);
    } else {
        for (int32_t x = s.x0; x <= s.x1; ++x)
            for (int32_t y = s.y0; y <= s.y1; ++y) grid_[Key(x, y)].push_back(id);
    }
    cells_[static_cast<size_t>(id)] = s;
}

void PieceGrid::Mark(int id, std::vector<int>& out) {
    uint32_t& seen = seen_[static_cast<size_t>(id)];
    // An id carrying the current search number was already given out, so a box over several cells
    // is listed once.
    if (seen == search_) return;
    seen = search_;
    out.push_back(id);
}

void PieceGrid::Near(const engine::Bounds& box, std::vector<int>& out) {
    if (++search_ == 0) {  // the marks wrapped round: start them afresh
        std::fill(seen_.begin(), seen_.end(), 0);
        search_ = 1;
    }
    Span s = SpanOf(box);
    if (s.aside) {
        for (int id = 0; id < static_cast<int>(cells_.size()); ++id)
            if (cells_[static_cast<size_t>(id)].held) Mark(id, out);
        return;
    }
    for (int id : aside_) Mark(id, out);
    for (int32_t x = s.x0; x <= s.x1; ++x)
        for (int32_t y = s.y0; y <= s.y1; ++y) {
            auto it = grid_.find(Key(x, y));
            if (it == grid_.end()) continue;
            for (int id : it->second) Mark(id, out);
        }
}

}  // namespace game
