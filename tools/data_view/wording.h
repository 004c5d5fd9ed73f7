// wording.h -- the few turns of phrase zemtool's commands and the page share: a
// text put together without a stream, a count with its noun, a string that
// fills its field.
#ifndef ZEMTOOL_WORDING_H
#define ZEMTOOL_WORDING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "datafile/format.h"

namespace zemtool {

// A text put together piece by piece as a stream would put it, without one:
// strings as they are, whole numbers in decimal. The parts of zemtool that the
// page shares word their findings with it.
class Words {
public:
    Words &operator<<(std::string_view text)
    {
        text_ += text;
        return *this;
    }
    Words &operator<<(char c)
    {
        text_ += c;
        return *this;
    }
    template <typename Number>
        requires(std::is_integral_v<Number> && !std::is_same_v<Number, char> && !std::is_same_v<Number, bool>)
    Words &operator<<(Number number)
    {
        text_ += std::to_string(number);
        return *this;
    }
    const std::string &str() const { return text_; }

private:
    std::string text_;
};

// "1 entry", "3 entries".
inline std::string Counted(uint64_t count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A count with its thousands grouped, as the documentation writes them: "92,566".
inline std::string Grouped(uint64_t count)
{
    std::string digits = std::to_string(count), grouped;
    for (std::size_t i = 0; i < digits.size(); i++) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

// The note on a file that goes on past what the library reads of it.
inline std::string LongerNote()
{
    return "the file is longer than any data file; only its first " + Grouped(zem::format::kMaxDataFileSize) +
           " bytes are read, as the library reads them";
}

// What becomes of a string that fills its whole field: it has no terminator,
// and every record the library fills keeps one unit less of it. `unitName` is
// "UTF-16 units" or "bytes".
inline std::string FillsField(const std::string &where, std::size_t units, const char *unitName)
{
    return where + ": " + std::to_string(units) + " " + unitName +
           " fill the field, so every host sees only the first " + std::to_string(units - 1);
}

}  // namespace zemtool

#endif
