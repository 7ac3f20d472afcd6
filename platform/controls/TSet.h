#pragma once
// A set of values of a small enumeration, written as the stored option and button sets are:
// `{TDBGridOption::dgTitles, TDBGridOption::dgTabs}`.

#include <cstdint>
#include <initializer_list>

template <class Enum>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<Enum> values)
    {
        for (Enum value : values)
            m_bits |= bit(value);
    }

    constexpr bool contains(Enum value) const { return (m_bits & bit(value)) != 0; }
    constexpr TSet& include(Enum value)
    {
        m_bits |= bit(value);
        return *this;
    }
    constexpr TSet& exclude(Enum value)
    {
        m_bits &= ~bit(value);
        return *this;
    }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr std::uint32_t bit(Enum value)
    {
        return std::uint32_t(1) << static_cast<unsigned>(value);
    }
    std::uint32_t m_bits = 0;
};
