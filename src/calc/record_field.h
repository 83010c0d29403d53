// A record's field as member pointers: a text, a whole number or a real number (one of
// them). Field lists and grid columns of every record kind take this shape.
#pragma once

#include <cstdint>
#include <string>

namespace tolvan {

template <class Record>
struct ColumnField {
    std::string Record::*text = nullptr;
    int32_t Record::*whole = nullptr;
    double Record::*real = nullptr;

    constexpr bool Holds() const { return text || whole || real; }
    double Value(const Record& r) const {
        return whole ? static_cast<double>(r.*whole) : real ? r.*real : 0;
    }
};

template <class Record>
constexpr ColumnField<Record> TextField(std::string Record::*m) {
    return {m, nullptr, nullptr};
}
template <class Record>
constexpr ColumnField<Record> WholeField(int32_t Record::*m) {
    return {nullptr, m, nullptr};
}
template <class Record>
constexpr ColumnField<Record> RealField(double Record::*m) {
    return {nullptr, nullptr, m};
}

}  // namespace tolvan
