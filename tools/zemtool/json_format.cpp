// json_format.cpp -- writing and reading the JSON form of data files.
#include "json_format.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <set>

#include "text_encoding.h"

namespace zemtool {
namespace {

template <typename Bytes> std::string Hex(const Bytes &bytes)
{
    // Works for fixed arrays such as extBlock1 and for the vector of trailing bytes alike, since
    // it needs only data() and size(). HexValue is the way back.
    return HexDigits(bytes.data(), bytes.size());
}

// True when every unit after the first terminator is zero, so the text alone
// says everything the field holds.
template <typename Unit, std::size_t N> bool OnlyZerosAfterText(const zem::StringField<Unit, N> &field)
{
    std::size_t length = zem::FieldText(field).size();
    // A text that fills all N units leaves nothing to check, so the answer is then true.
    for (std::size_t i = length; i < N; i++) {
        if (field[i] != 0) return false;
    }
    return true;
}

// The plain string is used only when the units convert to UTF-8 and nothing but zeros follows the
// text. Otherwise a string would lose something, and the units are listed instead. Wide reads both
// forms.
template <std::size_t N> Json WideToJson(const zem::StringField<char16_t, N> &field)
{
    std::optional<std::string> text = Utf16ToUtf8(zem::FieldText(field));
    if (text && OnlyZerosAfterText(field)) return *text;
    Json units = Json::array();
    // All N units go out, the terminator and whatever follows it included, because Wide asks for
    // exactly N of them when it reads the list back.
    for (char16_t unit : field) units.push_back(static_cast<unsigned>(unit));
    return Json{{"units", units}};
}

// The narrow counterpart of WideToJson. Each byte has a character of its own from U+0000 to
// U+00FF, so no conversion can fail here and only the bytes after the text decide which form is
// written.
template <std::size_t N> Json NarrowToJson(const zem::StringField<char, N> &field)
{
    if (OnlyZerosAfterText(field)) return BytesToLatin1Utf8(zem::FieldText(field));
    std::array<uint8_t, N> bytes;
    for (std::size_t i = 0; i < N; i++) bytes[i] = static_cast<uint8_t>(field[i]);
    return Json{{"bytes", Hex(bytes)}};
}

// Writer and reader both take the names from here, so they cannot drift apart. The number is
// padded to two digits: 3 gives "word03" and 22 gives "word22", which with its terminator takes 7
// of the 8 characters.
std::string WordName(int n)
{
    char name[8];
    std::snprintf(name, sizeof name, "word%02d", n);
    return name;
}

// Json keeps members in the order they are first assigned, so the order of these lines is the
// order in the dump. A member added here must also be read in EntryFromJson, or Finish there
// refuses the dump as holding an unknown field.
Json EntryToJson(const zem::EntrySpec &e)
{
    Json j;
    j["keyName1"] = WideToJson(e.keyName1);
    j["keyName2"] = WideToJson(e.keyName2);
    j["text1"] = WideToJson(e.text1);
    j["text2"] = WideToJson(e.text2);
    for (int n = 1; n <= 22; n++) j[WordName(n)] = e.Word(n);
    j["wordQuad"] = e.wordQuad;
    j["dword1"] = e.dword1;
    j["dword2"] = e.dword2;
    j["extWord"] = e.extWord;
    j["extByte1"] = e.extByte1;
    j["extByte2"] = e.extByte2;
    j["extByte3"] = e.extByte3;
    j["extWord1"] = e.extWord1;
    j["extWord2"] = e.extWord2;
    j["extWord3"] = e.extWord3;
    j["extWord4"] = e.extWord4;
    j["extWord5"] = e.extWord5;
    j["extDword1"] = e.extDword1;
    j["extDword2"] = e.extDword2;
    j["extWord6"] = e.extWord6;
    j["extBlock1"] = Hex(e.extBlock1);
    j["extBlock2"] = Hex(e.extBlock2);
    j["extText1"] = NarrowToJson(e.extText1);
    j["extText2"] = NarrowToJson(e.extText2);
    j["extWord7"] = e.extWord7;
    return j;
}

// Reads the members of one JSON object, naming each by its path in errors, and
// refuses members it was never asked for (a misspelt name would otherwise be
// dropped without a word).
class ObjectReader {
public:
    // Only a reference to the object is kept, so the Json value must outlive the reader.
    ObjectReader(const Json &object, std::string path) : object_(object), path_(std::move(path))
    {
        // Tested once here, so the other methods can look up and walk members without asking for
        // the type again.
        if (!object_.is_object()) throw InputError(Where(""), "must be an object");
    }

    // Joins the reader's path and a member's name: "entries[2]" and "keyName1" give
    // "entries[2].keyName1", while at the top level "version" stays as it is. With both empty the
    // result is "(top level)", which PositionOf turns back into the empty path.
    std::string Where(const std::string &name) const
    {
        if (name.empty()) return path_.empty() ? "(top level)" : path_;
        return path_.empty() ? name : path_ + "." + name;
    }

    // Asking does not mark the member as seen. An optional member that is present must still be
    // read through Member, or Finish refuses it.
    bool Has(const std::string &name) const { return object_.contains(name); }

    const Json &Member(const std::string &name)
    {
        // Every read of a member passes through here, which is what lets Finish tell known names
        // from unknown ones.
        seen_.insert(name);
        auto found = object_.find(name);
        if (found == object_.end()) throw InputError(Where(name), "missing");
        return *found;
    }

    // The type the caller names sets the range: uint8_t allows 0 to 255, uint16_t 0 to 65535.
    template <typename Number> Number Unsigned(const std::string &name)
    {
        const Json &value = Member(name);
        return NumberValue<Number>(value, Where(name));
    }

    // Static, with the path handed in ready made, because an array element has an index and no
    // member name to look up.
    template <typename Number> static Number NumberValue(const Json &value, const std::string &where)
    {
        constexpr uint64_t kMax = std::numeric_limits<Number>::max();
        std::string range = "0 to " + std::to_string(kMax);
        // This holds for signed and unsigned integers but not for floating point, so 3.0 is
        // refused although its value is whole.
        if (!value.is_number_integer()) {
            throw InputError(where, "must be a whole number from " + range);
        }
        // A value stored as signed is tested for being negative before the cast, since -1 as
        // uint64_t would turn into the largest number there is. For uint16_t, 65535 passes and
        // 70000 is refused.
        bool inRange = value.is_number_unsigned()
                           ? value.get<uint64_t>() <= kMax
                           : value.get<int64_t>() >= 0 && static_cast<uint64_t>(value.get<int64_t>()) <= kMax;
        if (!inRange) {
            throw InputError(where, value.dump() + " is out of range " + range);
        }
        return static_cast<Number>(value.get<uint64_t>());
    }

    template <typename Number, std::size_t N> std::array<Number, N> Numbers(const std::string &name)
    {
        const Json &value = Member(name);
        // The type is tested as well as the size, because an object with N members also has size
        // N.
        if (!value.is_array() || value.size() != N) {
            throw InputError(Where(name), "must be an array of " + std::to_string(N) + " numbers");
        }
        std::array<Number, N> out{};
        for (std::size_t i = 0; i < N; i++) {
            // The index goes into the path, so a bad third number in wordQuad is reported as
            // "wordQuad[2]".
            out[i] = NumberValue<Number>(value[i], Where(name) + "[" + std::to_string(i) + "]");
        }
        return out;
    }

    // The length must match exactly, with no padding or cutting: the 20 bytes of extBlock1 need 40
    // digits.
    template <std::size_t N> std::array<uint8_t, N> HexBytes(const std::string &name)
    {
        std::vector<uint8_t> bytes = HexValue(Member(name), Where(name));
        if (bytes.size() != N) {
            throw InputError(Where(name), "must hold " + std::to_string(N) + " bytes, not " +
                                              std::to_string(bytes.size()));
        }
        std::array<uint8_t, N> out{};
        std::copy(bytes.begin(), bytes.end(), out.begin());
        return out;
    }

    // Accepts any even number of digits, none included. DataFileFromJson calls it directly for
    // "trailing", which has no fixed length; HexBytes adds the length test for the other blocks.
    static std::vector<uint8_t> HexValue(const Json &value, const std::string &where)
    {
        if (!value.is_string() || value.get<std::string>().size() % 2 != 0) {
            throw InputError(where, "must be a string of hexadecimal digit pairs");
        }
        std::string text = value.get<std::string>();
        std::vector<uint8_t> out;
        // Every character is tested before any is converted, because std::stoul alone would accept
        // a pair such as "+1" or " 1", and would stop quietly at the second character of "1g".
        for (char c : text) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                throw InputError(where, "must be a string of hexadecimal digit pairs");
            }
        }
        // Two digits make one byte, the high one first: "0aff" gives 10 and 255. The even length
        // tested above keeps the last pair whole.
        for (std::size_t i = 0; i < text.size(); i += 2) {
            out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        }
        return out;
    }

    template <std::size_t N> zem::StringField<char16_t, N> Wide(const std::string &name)
    {
        const Json &value = Member(name);
        std::string where = Where(name);
        if (value.is_object()) {
            // A reader of its own gives errors the longer path, such as "setName.units[3]", and
            // its Finish refuses anything beside "units". The units are taken as they are, zeros
            // and invalid UTF-16 included, since this form exists to carry them.
            ObjectReader raw(value, where);
            auto units = raw.Numbers<uint16_t, N>("units");
            raw.Finish();
            zem::StringField<char16_t, N> field{};
            for (std::size_t i = 0; i < N; i++) field[i] = static_cast<char16_t>(units[i]);
            return field;
        }
        if (!value.is_string()) throw InputError(where, "must be a string or {\"units\": [...]}");
        std::optional<std::u16string> text = Utf8ToUtf16(value.get<std::string>());
        if (!text) throw InputError(where, "is not valid UTF-8");
        // The length counts UTF-16 units, not characters, so a character beyond U+FFFF takes two.
        // Exactly N units are allowed, which leaves no room for a terminator.
        if (text->size() > N) {
            throw InputError(where, std::to_string(text->size()) + " UTF-16 units is longer than its field of " +
                                        std::to_string(N));
        }
        // A zero inside the text would end it early when the field is read. Such contents have to
        // be given as units.
        if (text->find(u'\0') != std::u16string::npos) throw InputError(where, "must not hold U+0000");
        return zem::MakeField<char16_t, N>(*text);
    }

    template <std::size_t N> zem::StringField<char, N> Narrow(const std::string &name)
    {
        const Json &value = Member(name);
        std::string where = Where(name);
        if (value.is_object()) {
            ObjectReader raw(value, where);
            // This form needs two digits for each byte of the field, so 32 for a field of 16.
            auto bytes = raw.HexBytes<N>("bytes");
            raw.Finish();
            zem::StringField<char, N> field{};
            for (std::size_t i = 0; i < N; i++) field[i] = static_cast<char>(bytes[i]);
            return field;
        }
        if (!value.is_string()) throw InputError(where, "must be a string or {\"bytes\": \"hex\"}");
        std::optional<std::string> bytes = Latin1Utf8ToBytes(value.get<std::string>());
        if (!bytes) throw InputError(where, "may hold only the characters U+0001 to U+00FF, one per byte");
        // The size is taken after the conversion, so a character such as U+00E9 counts as one
        // although it takes two bytes in UTF-8.
        if (bytes->size() > N) {
            throw InputError(where, std::to_string(bytes->size()) + " characters is longer than its field of " +
                                        std::to_string(N));
        }
        if (bytes->find('\0') != std::string::npos) throw InputError(where, "must not hold U+0000");
        return zem::MakeField<char, N>(*bytes);
    }

    // Call this after the last read: a member not yet read by then counts as unknown. The first
    // such member in the object's order is the one reported.
    void Finish() const
    {
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (seen_.count(it.key()) == 0) throw InputError(Where(it.key()), "is not a field of a data file");
        }
    }

private:
    const Json &object_;
    std::string path_;
    std::set<std::string> seen_;
};

// The first fault throws, so of several bad fields the one read earliest here is reported,
// wherever it stands in the text.
zem::EntrySpec EntryFromJson(const Json &json, const std::string &path)
{
    ObjectReader r(json, path);
    zem::EntrySpec e;
    e.keyName1 = r.Wide<32>("keyName1");
    e.keyName2 = r.Wide<32>("keyName2");
    e.text1 = r.Wide<16>("text1");
    e.text2 = r.Wide<16>("text2");
    // Word(n) counts from 1 and gives a reference, so the number is stored straight into the
    // entry.
    for (int n = 1; n <= 22; n++) e.Word(n) = r.Unsigned<uint16_t>(WordName(n));
    e.wordQuad = r.Numbers<uint16_t, 4>("wordQuad");
    e.dword1 = r.Unsigned<uint32_t>("dword1");
    e.dword2 = r.Unsigned<uint32_t>("dword2");
    e.extWord = r.Unsigned<uint16_t>("extWord");
    e.extByte1 = r.Unsigned<uint8_t>("extByte1");
    e.extByte2 = r.Unsigned<uint8_t>("extByte2");
    e.extByte3 = r.Unsigned<uint8_t>("extByte3");
    e.extWord1 = r.Unsigned<uint16_t>("extWord1");
    e.extWord2 = r.Unsigned<uint16_t>("extWord2");
    e.extWord3 = r.Unsigned<uint16_t>("extWord3");
    e.extWord4 = r.Unsigned<uint16_t>("extWord4");
    e.extWord5 = r.Unsigned<uint16_t>("extWord5");
    e.extDword1 = r.Unsigned<uint32_t>("extDword1");
    e.extDword2 = r.Unsigned<uint32_t>("extDword2");
    e.extWord6 = r.Unsigned<uint16_t>("extWord6");
    e.extBlock1 = r.HexBytes<20>("extBlock1");
    e.extBlock2 = r.HexBytes<30>("extBlock2");
    e.extText1 = r.Narrow<16>("extText1");
    e.extText2 = r.Narrow<16>("extText2");
    e.extWord7 = r.Unsigned<uint16_t>("extWord7");
    r.Finish();
    return e;
}

}  // namespace

Json DataFileToJson(const zem::DataFileSpec &spec)
{
    Json j;
    // The string is built from the whole array rather than up to a terminator, so zero bytes in
    // the magic survive.
    j["magic"] = BytesToLatin1Utf8(std::string(spec.magic.begin(), spec.magic.end()));
    j["version"] = spec.version;
    // Both counts are optional in the spec, and an absent member stands for an unset one when the
    // JSON is read back.
    if (spec.totalSize) j["totalSize"] = *spec.totalSize;
    if (spec.entryCount) j["entryCount"] = *spec.entryCount;
    j["reserved"] = Hex(spec.reserved);
    j["setCode1"] = spec.setCode1;
    j["setCode2"] = spec.setCode2;
    j["setName"] = WideToJson(spec.setName);
    // Names count from 1 and indexes from 0, so setValues[0] becomes "setValue1". DataFileFromJson
    // makes the same shift.
    for (int i = 0; i < 4; i++) j["setValue" + std::to_string(i + 1)] = spec.setValues[i];
    for (int i = 0; i < 8; i++) j["setWord" + std::to_string(i + 1)] = spec.setWordN[i];
    j["setWords"] = spec.setWords;
    Json entries = Json::array();
    for (const zem::EntrySpec &entry : spec.entries) entries.push_back(EntryToJson(entry));
    j["entries"] = entries;
    if (!spec.trailing.empty()) j["trailing"] = Hex(spec.trailing);
    return j;
}

zem::DataFileSpec DataFileFromJson(const Json &json)
{
    ObjectReader r(json, "");
    zem::DataFileSpec spec;
    const Json &magic = r.Member("magic");
    // The type is tested first because get would otherwise throw the JSON library's own exception
    // instead of an InputError naming the field.
    std::optional<std::string> magicBytes =
        magic.is_string() ? Latin1Utf8ToBytes(magic.get<std::string>()) : std::nullopt;
    if (!magicBytes || magicBytes->size() != 4) {
        throw InputError("magic", "must be a string of 4 characters from U+0000 to U+00FF");
    }
    std::copy(magicBytes->begin(), magicBytes->end(), spec.magic.begin());
    spec.version = r.Unsigned<uint32_t>("version");
    // A given totalSize or entryCount is taken as written and not compared with the entries, so a
    // file whose header disagrees with its contents can be described.
    if (r.Has("totalSize")) spec.totalSize = r.Unsigned<uint32_t>("totalSize");
    if (r.Has("entryCount")) spec.entryCount = r.Unsigned<uint32_t>("entryCount");
    spec.reserved = r.HexBytes<16>("reserved");
    spec.setCode1 = r.Unsigned<uint8_t>("setCode1");
    spec.setCode2 = r.Unsigned<uint8_t>("setCode2");
    spec.setName = r.Wide<32>("setName");
    for (int i = 0; i < 4; i++) spec.setValues[i] = r.Unsigned<uint32_t>("setValue" + std::to_string(i + 1));
    for (int i = 0; i < 8; i++) spec.setWordN[i] = r.Unsigned<uint16_t>("setWord" + std::to_string(i + 1));
    spec.setWords = r.Numbers<uint16_t, 10>("setWords");
    const Json &entries = r.Member("entries");
    if (!entries.is_array()) throw InputError("entries", "must be an array of entries");
    // The message spells the limit out as 256, so it has to change together with kMaxEntries.
    if (entries.empty() || entries.size() > zem::kMaxEntries) {
        throw InputError("entries", std::to_string(entries.size()) +
                                        " entries; a data file holds 1 to 256");
    }
    for (std::size_t i = 0; i < entries.size(); i++) {
        // Indexes count from 0, as in JsonPositions, so that an error's path can be looked up
        // there.
        spec.entries.push_back(EntryFromJson(entries[i], "entries[" + std::to_string(i) + "]"));
    }
    if (r.Has("trailing")) spec.trailing = ObjectReader::HexValue(r.Member("trailing"), "trailing");
    // Has to stay after the optional members above, which would otherwise be refused as unknown.
    r.Finish();
    return spec;
}

}  // namespace zemtool
