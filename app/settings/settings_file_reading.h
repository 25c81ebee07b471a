#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace skyquill {

// A settings file holds a few dozen bytes; anything near these limits was not
// written by this program.
inline constexpr qsizetype kMaxSettingsFileSize = 4 * 1024 * 1024;
// Levels of arrays and objects inside one another, the outermost counted.
inline constexpr int kMaxSettingsNesting = 64;

// Reads the bytes of a settings file into its file map, in time linear in
// their size. Empty bytes or a JSON value that is not an object give an empty
// map. Throws SettingsLoadError, with one short line, for bytes that are more
// than kMaxSettingsFileSize, are not valid UTF-8, are not exactly one JSON
// value (a NUL byte is invalid anywhere), nest deeper than kMaxSettingsNesting,
// or give a member of the object the value null. A name that occurs twice
// keeps its first place and its last value.
nlohmann::ordered_json readSettingsFile(const QByteArray& bytes);

}  // namespace skyquill
