#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Bounds.h"

namespace game {

// Piece boxes bucketed by the square cells of the table they cover (x and y), so that the pieces whose boxes may
// meet a box are found among its neighbours instead of across the whole table. It only narrows the search: the
// caller still tests the boxes themselves.
//
// Two boxes that touch always share a cell: a cell index is floor(coordinate / cell size), which keeps the order
// of any two coordinates (it may make them equal, never swap them). Boxes that are not finite, or that span many
// cells, are kept aside and offered to every search, so no box is ever missed.
class PieceGrid {
public:
    // `ids` is the number of piece ids (0..ids-1) the grid may hold.
    PieceGrid(float cellSize, int ids);

    // Adds the piece, or moves it to its new box when it is held already.
    void Place(int id, const engine::Bounds& box);
    bool Holds(int id) const { return id >= 0 && id < static_cast<int>(cells_.size()) && cells_[id].held; }
    // Appends every held id whose box may meet `box`, each once, in no set order.
    void Near(const engine::Bounds& box, std::vector<int>& out);

    // A cell size for pieces of these sizes: the median of their larger sides (1 when none is usable).
    static float CellSizeFor(std::vector<float> sides);

private:
    struct Span {
        int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool aside = false;  // in aside_ instead of the cells
        bool held = false;
    };
    Span SpanOf(const engine::Bounds& box) const;
    void Remove(int id);
    static uint64_t Key(int32_t x, int32_t y) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
    }
    void Mark(int id, std::vector<int>& out);

    double inverseCell_;
    std::unordered_map<uint64_t, std::vector<int>> grid_;
    std::vector<int> aside_;
    std::vector<Span> cells_;  // by id
    std::vector<uint32_t> seen_;
    uint32_t search_ = 0;
};

}  // namespace game
