// The authoring commands: `check` loads level, template and asset files and
// input scripts without running them and lists every problem; `schema` writes
// the JSON Schema of level files; `types` lists the component types and their
// fields. All three read the field declarations of the registered types.

#include "runner.hpp"

#include "platform/component_type.hpp"
#include "platform/field_io.hpp"
#include "platform/field_schema.hpp"
#include "platform/level_file.hpp"
#include "platform/suggest.hpp"

#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace Halvenmark::Fennick::App {

namespace fs = std::filesystem;

// ---- check ------------------------------------------------------------------------------------------

namespace {

// One finding and where it lies. `warning` picks the printed prefix and the counter it goes into,
// so it also decides whether the finding can make `check` fail.
struct Problem {
    P::LoadError where;
    bool warning = false;
    // Lets std::set drop repeats. Two problems count as the same only when file, place, message
    // and severity all match, so an error and a warning with the same text are both kept.
    bool operator<(const Problem& o) const {
        return std::tie(where.file, where.place, where.message, warning) <
               std::tie(o.where.file, o.where.place, o.where.message, o.warning);
    }
};

// Checks one file of an assets folder by what it holds.
class Checker {
public:
    // The runtime is here for its asset database; no frame is ever run on it. Thorough mode is set
    // before the first file is read, because takeProblems() relies on the list that mode collects.
    explicit Checker(const fs::path& root) {
        P::RuntimeOptions r;
        r.assetsRoot = root;
        runtime_ = std::make_unique<P::Runtime>(r);
        runtime_->assets().setThorough(true);
    }

    // False when the file is not a kind `check` knows (and `quiet` says not to mind).
    bool check(const std::string& key, bool quiet, std::vector<Problem>& out) {
        P::AssetDatabase& db = runtime_->assets();
        P::Json j;
        P::LoadError error;
        // A file that cannot be read still returns true: it was looked at, so runCheck counts it
        // and reports the error even in quiet mode.
        if (!db.readJson(key, j, error)) {
            out.push_back({error, false});
            return true;
        }
        // The kind is chosen by the keys a file holds, and the first match wins. A file with both
        // "objects" and "events" is therefore checked as a level, and moving a branch changes how
        // such files are read.
        if (j.is_object() && j.contains("objects")) {
            // A level or a template: built into a scene that never runs.
            P::Scene scratch(runtime_.get(), false, "check", key);
            std::vector<P::SceneObject*> roots;
            // The outcome is not read from the call: `error` and the database's list carry it, and
            // takeProblems() merges the two.
            P::buildObjects(scratch, db, j, key, roots, error);
            takeProblems(error, out);
        } else if (j.is_object() && j.contains("events") && !j.contains("length")) {  // clips have events too
            if (!P::InputScript::parse(j, key, error)) out.push_back({error, false});
        } else if (j.is_object() && j.contains("scenes")) {
            checkBuildList(key, j, out);
        } else if (j.is_object() && j.contains("type") && j["type"].is_string()) {
            // Whatever type the file names (an unknown one is reported by the load, with a hint).
            static const P::AssetType anyType = [] {
                // A type that accepts every asset, since the caller knows only that the file names
                // some type. It is static, so it is set up once and shared by all Checkers.
                P::AssetType t;
                t.name = "asset";
                t.isInstance = [](const P::Asset&) { return true; };
                return t;
            }();
            // A failed load passes its error on as the fallback. A successful one passes an empty
            // error, so only what the database listed, such as warnings, is reported.
            if (!db.load(key, anyType, error)) takeProblems(error, out);
            else takeProblems({}, out);
        } else if (quiet) {
            // Nothing has been added to `out` on this path, so the caller can drop the file
            // without losing a finding.
            return false;
        } else {
            out.push_back({{key, "", "not a level, template, asset file, input script or build list"}, false});
        }
        return true;
    }

private:
    // The database's list of everything the thorough load found; the first
    // error alone when a file gave up before reading on.
    void takeProblems(const P::LoadError& first, std::vector<Problem>& out) {
        // Example: if the list holds two warnings and `first` has a message, `first` is added as
        // an error, since otherwise the failure would look like a pass. If the list already holds
        // an error, `first` is left out so that it is not reported twice.
        bool anyError = false;
        for (const P::AssetDatabase::Problem& p : runtime_->assets().takeProblems()) {
            anyError = anyError || !p.warning;
            out.push_back({p.where, p.warning});
        }
        if (!anyError && !first.message.empty()) out.push_back({first, false});
    }

    // Checks that the entries are strings, resolve to a path and name existing files. The levels
    // themselves are not opened here.
    void checkBuildList(const std::string& key, const P::Json& j, std::vector<Problem>& out) {
        const P::Json& scenes = j["scenes"];
        if (!scenes.is_array()) {
            out.push_back({{key, "/scenes", "expected a list of level files"}, false});
            return;
        }
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            const std::string place = P::appendPlace("/scenes", i);
            std::string why;
            // The chain reports at most one problem per entry. `file` is declared in the second
            // condition and stays in scope for the third, which dereferences it only after the
            // second has found it set.
            if (!scenes[i].is_string()) out.push_back({{key, place, "expected a level file"}, false});
            else if (auto file = runtime_->assets().resolve(scenes[i].get<std::string>(), why); !file)
                out.push_back({{key, place, why}, false});
            else if (std::error_code ec; !fs::is_regular_file(*file, ec))
                out.push_back({{key, place, scenes[i].get<std::string>() + ": file not found"}, false});
        }
    }

    std::unique_ptr<P::Runtime> runtime_;
};

}  // namespace

// Sends the named files, and those found below named folders, through a Checker for their assets
// folder, then prints the findings and the totals. Errors give status 2; warnings alone still give
// 0.
int runCheck(const Options& o) {
    // One Checker per assets folder, so a single call may name files from several projects. With
    // --assets there is only one key.
    std::map<fs::path, std::unique_ptr<Checker>> checkers;
    // The set only answers whether a problem was seen before; the vector keeps the order in which
    // problems were found, which is the order they are printed in.
    std::set<Problem> seen;
    std::vector<Problem> problems;
    int files = 0;
    auto checkFile = [&](const fs::path& file, bool quiet) {
        std::error_code ec;
        const fs::path root = o.assetsGiven ? o.assets : assetsFolderOf(file);
        fs::path rel;
        if (!root.empty())
            rel = fs::weakly_canonical(fs::absolute(file, ec), ec).lexically_relative(fs::weakly_canonical(root, ec));
        // For root /g/assets, the file /g/other/a.json gives ../other/a.json, whose first
        // component is "..". Comparing the whole component still admits a name such as "..a.json".
        // The empty test must come before the dereference, because an empty path has no first
        // component.
        if (root.empty() || rel.empty() || *rel.begin() == "..") {
            problems.push_back({{file.string(), "", "not inside an assets folder (name one with --assets)"}, false});
            ++files;
            return;
        }
        // Indexing the map inserts a null pointer for a new root, and the next line fills it in on
        // first use.
        auto& checker = checkers[root];
        if (!checker) checker = std::make_unique<Checker>(root);
        std::vector<Problem> found;
        if (!checker->check(rel.generic_string(), quiet, found)) return;
        ++files;
        if (o.verbose) std::cout << "checked " << rel.generic_string() << '\n';
        // A template several files use reports its problems once.
        for (Problem& p : found)
            if (seen.insert(p).second) problems.push_back(std::move(p));
    };
    for (const std::string& f : o.files) {
        std::error_code ec;
        if (fs::is_directory(f, ec)) {
            // Every JSON file below it that check knows (animation data is read through its asset files).
            std::vector<fs::path> found;
            for (auto it = fs::recursive_directory_iterator(f, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file(ec) && it->path().extension() == ".json") found.push_back(it->path());
            // Directory iteration has no defined order; sorting makes the output repeatable from
            // run to run.
            std::sort(found.begin(), found.end());
            for (const fs::path& p : found) checkFile(p, true);
        } else if (fs::is_regular_file(f, ec)) {
            // A file named outright is checked with `quiet` off, so an unknown kind is an error
            // here, while the same file found below a folder is passed over.
            checkFile(f, false);
        } else {
            // A missing path counts as a file and as an error. It goes straight into `problems`,
            // without passing `seen`.
            problems.push_back({{f, "", "file not found"}, false});
            ++files;
        }
    }
    int errors = 0, warnings = 0;
    for (const Problem& p : problems) {
        (p.warning ? warnings : errors)++;
        std::cout << (p.warning ? "warning: " : "error: ") << p.where.format() << '\n';
    }
    std::cout << "checked " << files << (files == 1 ? " file: " : " files: ") << errors
              << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning\n" : " warnings\n");
    return errors > 0 ? 2 : 0;
}

// ---- schema -----------------------------------------------------------------------------------------

int runSchema(const Options& o) {
    const std::string text = P::levelFileSchema().dump(2) + "\n";
    if (o.out.empty()) {
        std::cout << text;
        return 0;
    }
    std::ofstream out(o.out, std::ios::trunc);
    out << text;
    // This also catches a failed open, because writing to a stream that did not open leaves it in
    // a failed state.
    if (!out) {
        std::cerr << "fennick: --out: cannot write \"" << o.out << "\"\n";
        return 2;
    }
    std::cout << "schema: " << o.out << '\n';
    return 0;
}

// ---- types ------------------------------------------------------------------------------------------

namespace {

// One entry of the catalogue. `fields` is a JSON array of field descriptions, empty for a type
// that describes none.
struct Described {
    std::string name;
    std::string what;  // "component", "asset", "record"
    P::Json fields;
};

// Every component, asset and record type with its fields, and every enumeration.
struct Catalogue {
    std::vector<Described> types;
    std::map<std::string, P::Json> enumerations;

    Catalogue() {
        // A component without a describeFields function is still listed, with an empty array.
        // Asset types without loadFields are left out below.
        for (const P::ComponentType* t : P::ComponentRegistry::instance().all())
            add({t->name, "component", t->describeFields ? t->describeFields() : P::Json::array()});
        for (const P::AssetType* t : P::AssetRegistry::instance().all())
            if (t->loadFields) add({t->name, "asset", t->describeFields ? t->describeFields() : P::Json::array()});
    }

    // Returns the first match, so an earlier entry hides a later one of the same name. The pointer
    // leads into `types`, which grows only while the constructor runs.
    const Described* find(std::string_view name) const {
        for (const Described& d : types)
            if (d.name == name) return &d;
        return nullptr;
    }

private:
    // Nested types are walked before the type itself is added, so records first met here stand
    // ahead of their user in `types`. The walk must also precede the move, which empties `d`.
    void add(Described d) {
        for (const P::Json& f : d.fields) walk(f);
        types.push_back(std::move(d));
    }
    // Follows one field description down to the types it uses. A list of records goes from "list"
    // to its "items", then to the record's own fields. An "enum" entry must have "members", since
    // it is read without a check.
    void walk(const P::Json& d) {
        const std::string kind = d.value("kind", "");
        if (kind == "enum") enumerations.emplace(d.value("type", ""), d["members"]);
        if (kind == "list" && d.contains("items")) walk(d["items"]);
        if (kind == "record" && d.contains("fields")) {
            // The test keeps a record used by several types from being listed twice. Its fields
            // are walked again regardless, which adds nothing new: emplace keeps the first entry
            // for a name.
            if (!find(d.value("type", ""))) types.push_back({d.value("type", ""), "record", d["fields"]});
            for (const P::Json& f : d["fields"]) walk(f);
        }
    }
};

std::string shortDefault(const P::Json& value) {
    std::string text = value.dump();
    // A text of 48 bytes is kept whole; one of 60 becomes its first 45 bytes plus three dots, 48
    // again.
    return text.size() > 48 ? text.substr(0, 45) + "..." : text;
}

// Prints only the fields whose "state" flag equals `state`. Widths are measured over both groups,
// so the two tables runTypes() prints for one type line up.
void printFields(const P::Json& fields, bool state) {
    std::size_t nameWidth = 4, kindWidth = 4;
    for (const P::Json& f : fields) {
        nameWidth = std::max(nameWidth, f.value("name", "").size());
        kindWidth = std::max(kindWidth, P::kindPhrase(f).size());
    }
    for (const P::Json& f : fields) {
        if (f.value("state", false) != state) continue;
        // setw applies to the next output only and is repeated for each column, while std::left
        // stays in force.
        std::cout << "  " << std::left << std::setw(static_cast<int>(nameWidth)) << f.value("name", "") << "  "
                  << std::setw(static_cast<int>(kindWidth)) << P::kindPhrase(f) << "  "
                  << shortDefault(f.value("default", P::Json())) << '\n';
    }
}

}  // namespace

int runTypes(const Options& o) {
    const Catalogue catalogue;
    if (o.files.empty()) {
        std::size_t width = 0;
        for (const Described& d : catalogue.types) width = std::max(width, d.name.size());
        for (const char* what : {"component", "asset", "record"}) {
            std::cout << (std::string(what) == "component" ? "Component types"
                          : std::string(what) == "asset"   ? "Asset types (JSON asset files)"
                                                           : "Records (nested in fields)")
                      << ":\n";
            for (const Described& d : catalogue.types) {
                if (d.what != what) continue;
                std::size_t state = 0;
                // The flag adds as 0 or 1, so the sum is the number of run-time state fields.
                for (const P::Json& f : d.fields) state += f.value("state", false);
                std::cout << "  " << std::left << std::setw(static_cast<int>(width)) << d.name << "  "
                          << d.fields.size() << (d.fields.size() == 1 ? " field" : " fields");
                if (state) std::cout << " (" << state << " run-time state)";
                std::cout << '\n';
            }
        }
        std::cout << "Enumerations:\n";
        for (const auto& [name, members] : catalogue.enumerations) std::cout << "  " << name << '\n';
        std::cout << "fennick types TYPE lists one type's fields or an enumeration's members.\n";
        return 0;
    }
    const std::string& name = o.files[0];
    // Types are looked up before enumerations, so a type wins if both have the same name.
    if (const Described* d = catalogue.find(name)) {
        std::cout << d->name << " (" << d->what << ")\n";
        if (d->fields.empty()) std::cout << "  no fields\n";
        printFields(d->fields, false);
        bool anyState = false;
        for (const P::Json& f : d->fields) anyState = anyState || f.value("state", false);
        if (anyState) {
            std::cout << "Run-time state (the game sets it; a level file that sets it gets a warning):\n";
            printFields(d->fields, true);
        }
        return 0;
    }
    if (auto e = catalogue.enumerations.find(name); e != catalogue.enumerations.end()) {
        std::cout << name << " (enumeration; level files give a member by name or number)\n";
        for (const P::Json& m : e->second) std::cout << "  " << m.value("value", 0) << "  " << m.value("name", "") << '\n';
        return 0;
    }
    // The views point into `catalogue`, which outlives the call that uses them. Suggestions draw
    // on types and enumerations alike.
    std::vector<std::string_view> names;
    for (const Described& d : catalogue.types) names.push_back(d.name);
    for (const auto& [n, members] : catalogue.enumerations) names.push_back(n);
    std::cerr << "fennick: unknown type \"" << name << "\"" << P::didYouMean(name, names) << '\n';
    return 2;
}

}  // namespace Halvenmark::Fennick::App
