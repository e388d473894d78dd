#pragma once
// Error of a failed load: the file, the place in it (a JSON pointer such as
// "/layers/0/states/2/transitions/1") and what is wrong.

#include <memory>
#include <string>

namespace Halvenmark::Fennick::Platform {

struct AssetError {
    std::string file;
    std::string where;
    std::string message;

    bool empty() const { return message.empty(); }
    // "file: where: message" (the place is left out when there is none).
    std::string text() const { return file + ": " + (where.empty() ? "" : where + ": ") + message; }
};

// Either a complete asset or an error; never a partly built asset.
template <class T>
struct Loaded {
    std::shared_ptr<const T> value;
    AssetError error;
    explicit operator bool() const { return value != nullptr; }
};

}  // namespace Halvenmark::Fennick::Platform
