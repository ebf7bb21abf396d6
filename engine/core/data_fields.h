#pragma once
// The one checked way data files (levels, tracks, routes, the car, the roster, the
// paint colours) are read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// One data file's fields, each read with a check: a field of the wrong type, out of
// range (a non-finite number is always out of range) or too long keeps the reader's
// value, and one line names the file, the field and what it wanted:
// "Track file tracks/x.json: field width is out of range (wanted 6 to 40), using its default".
// A line is said once per runtime, however often the same text is read.
class DataFields {
 public:
  using Json = nlohmann::json;
  static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;  // of one data file

  DataFields(std::string kind, std::string file) : kind_(std::move(kind)), file_(std::move(file)) {}

  // The file as a JSON object; none, with one line ending in `otherwise`, when it is not one.
  std::optional<Json> Parse(std::string_view text, std::string_view otherwise) const;

  // True when the field was there and read. A missing field is said only when `required`.
  bool String(const Json& object, const std::string& field, std::string& out, bool required = false) const;
  bool Number(const Json& object, const std::string& field, float& out, float lo, float hi,
              bool required = false) const;
  bool Int(const Json& object, const std::string& field, int& out, int lo, int hi, bool required = false) const;
  bool Flag(const Json& object, const std::string& field, bool& out, bool required = false) const;
  // The field as a list of `lo` to `hi` entries; none (with a line) otherwise.
  const Json* List(const Json& object, const std::string& field, std::size_t lo, std::size_t hi,
                   bool required = false) const;
  // A number that is already out of its object (a list entry): finite and within lo..hi.
  bool NumberValue(const Json& value, const std::string& field, float& out, float lo, float hi) const;

  // "KIND FILE: field FIELD WHAT, using its default".
  void Bad(const std::string& field, const std::string& what) const;
  // "KIND FILE TEXT": the text says what it is ("has fewer than three points", ": a note").
  void Say(const std::string& text) const;
  const std::string& File() const { return file_; }

 private:
  const Json* Find(const Json& object, const std::string& field, bool required) const;
  std::string kind_, file_;
  mutable std::size_t text_ = 0;  // the parsed text's hash: what a line is said once for
};

}  // namespace engine
