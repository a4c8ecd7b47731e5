// A square matrix of module bytes, indexed [column][row] (column 0 at the left, row 0 at the
// top), stored column after column.
#pragma once

#include <cstdint>
#include <vector>

namespace quivan::qr {

class ModuleMatrix {
public:
    ModuleMatrix() = default;
    explicit ModuleMatrix(int side, uint8_t fill = 0)
        : side_(side),
          modules_(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), fill) {}

    int Side() const { return side_; }
    bool Empty() const { return side_ == 0; }
    uint8_t At(int column, int row) const { return modules_[Index(column, row)]; }
    uint8_t& At(int column, int row) { return modules_[Index(column, row)]; }
    const std::vector<uint8_t>& Bytes() const { return modules_; }

private:
    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(column) * static_cast<std::size_t>(side_) +
               static_cast<std::size_t>(row);
    }

    int side_ = 0;
    std::vector<uint8_t> modules_;
};

}  // namespace quivan::qr
