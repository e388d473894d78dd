#pragma once
// What the widely included headers need of the JSON machinery: the forward
// declared document type and the error of a load. Code that reads or writes
// JSON includes platform/field_io.hpp (or the library itself).

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace Halvenmark::Fennick::Platform {

using Json = nlohmann::json;

struct LoadError {
    std::string file;     // path relative to the assets root
    std::string place;    // JSON pointer into the file ("/objects/0/components/1/fields/count")
    std::string message;  // the problem
    std::string format() const;
};

}  // namespace Halvenmark::Fennick::Platform
