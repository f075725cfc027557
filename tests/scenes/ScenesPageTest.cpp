// docs/scenes.md against the built-in scenes: every object and template its
// checked tables name exists in the scenes they are marked for (loaded and
// run one frame), with the tag and the components the table gives, so that
// the page cannot drift.
//
// A checked table follows a marker line, the next line that is not blank:
//   <!-- checked: objects in menu -->
//   <!-- checked: templates in game, wintergame, watergame -->
// | `path or template` | `Tag` or empty (untagged) | `Component`, `Component` | prose... |
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <gloamrest/engine/core/Engine.h>
#include <gloamrest/engine/core/Scene.h>
#include <gloamrest/engine/core/SceneObject.h>
#include <gloamrest/engine/core/Template.h>

namespace {

const char* const kPage = GLOAMREST_SOURCE_DIR "/docs/scenes.md";
const std::vector<std::string> kBuiltInScenes{"menu", "game", "wintergame", "watergame"};

enum class Kind { Objects, Templates };

struct Row {
  int line;
  std::string name;  // an object path or a template name
  std::string tag;   // "Untagged" when the cell is empty
  std::vector<std::string> components;
};

struct Table {
  int line;
  Kind kind;
  std::vector<std::string> scenes;
  std::vector<Row> rows;
};

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

// The texts between backticks, in order.
std::vector<std::string> Quoted(std::string_view cell) {
  std::vector<std::string> out;
  for (std::size_t at = cell.find('`'); at != std::string_view::npos; at = cell.find('`', at)) {
    const std::size_t end = cell.find('`', at + 1);
    if (end == std::string_view::npos) break;
    out.emplace_back(cell.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

std::vector<std::string> Cells(std::string_view row) {
  std::vector<std::string> cells;
  std::string_view rest = row.substr(row.find('|') + 1);
  for (std::size_t bar = rest.find('|'); bar != std::string_view::npos; bar = rest.find('|')) {
    cells.push_back(Trim(rest.substr(0, bar)));
    rest = rest.substr(bar + 1);
  }
  return cells;
}

// "<!-- checked: objects in a, b -->" -> the table's kind and scenes.
std::optional<Table> Marker(const std::string& line, int number) {
  const std::string open = "<!-- checked: ";
  if (line.rfind(open, 0) != 0) return std::nullopt;
  const std::size_t close = line.find("-->");
  std::string what = Trim(std::string_view(line).substr(open.size(), close - open.size()));
  Table table{number, Kind::Objects, {}, {}};
  std::string list;
  if (what.rfind("objects in ", 0) == 0) {
    list = what.substr(11);
  } else if (what.rfind("templates in ", 0) == 0) {
    table.kind = Kind::Templates;
    list = what.substr(13);
  } else {
    ADD_FAILURE() << kPage << ":" << number << ": a marker says 'objects in' or 'templates in': " << line;
    return std::nullopt;
  }
  std::stringstream names(list);
  for (std::string name; std::getline(names, name, ',');) table.scenes.push_back(Trim(name));
  return table;
}

// Parse failures are test failures naming the line.
std::vector<Table> ReadPage() {
  std::ifstream in(kPage);
  EXPECT_TRUE(in) << "cannot read " << kPage;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::vector<Table> tables;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::optional<Table> table = Marker(lines[i], static_cast<int>(i + 1));
    if (!table) continue;
    std::size_t at = i + 1;
    while (at < lines.size() && Trim(lines[at]).empty()) ++at;
    // The heading row and the rule under it, then the rows.
    std::size_t row = at + 2;
    for (; row < lines.size() && Trim(lines[row]).rfind('|', 0) == 0; ++row) {
      const int number = static_cast<int>(row + 1);
      const std::vector<std::string> cells = Cells(lines[row]);
      if (cells.size() < 3) {
        ADD_FAILURE() << kPage << ":" << number << ": a checked row has a name, a tag and components";
        continue;
      }
      const std::vector<std::string> name = Quoted(cells[0]);
      const std::vector<std::string> tag = Quoted(cells[1]);
      if (name.size() != 1 || tag.size() > 1) {
        ADD_FAILURE() << kPage << ":" << number << ": the first cell names one `object`, the second at most one `tag`";
        continue;
      }
      table->rows.push_back(Row{number, name[0], tag.empty() ? "Untagged" : tag[0], Quoted(cells[2])});
    }
    EXPECT_FALSE(table->rows.empty()) << kPage << ":" << table->line << ": a checked table with no rows";
    tables.push_back(std::move(*table));
    i = row;
  }
  return tables;
}

std::string Where(const Row& row, const std::string& scene) {
  return std::string(kPage) + ":" + std::to_string(row.line) + ": `" + row.name + "` in scene " + scene;
}

void CheckObject(gloam::SceneObject& object, const Row& row, const std::string& where) {
  EXPECT_EQ(object.tag(), row.tag) << where << ": the tag differs";
  for (const std::string& type : row.components)
    EXPECT_NE(object.GetComponent(type), nullptr) << where << ": carries no " << type;
}

void CheckTable(const Table& table) {
  for (const std::string& scene : table.scenes) {
    SCOPED_TRACE(scene);
    gloam::Engine engine{gloam::EngineOptions{}};
    ASSERT_NO_THROW(engine.LoadScene(scene)) << kPage << ":" << table.line << ": no built-in scene " << scene;
    engine.Step(1.0f / 64);  // what the components add at their first step is there too
    for (const Row& row : table.rows) {
      const std::string where = Where(row, scene);
      if (table.kind == Kind::Objects) {
        gloam::SceneObject* object = engine.activeScene().FindPath(row.name);
        if (!object) {
          ADD_FAILURE() << where << ": no such object path";
          continue;
        }
        CheckObject(*object, row, where);
      } else {
        const gloam::Template* stored = engine.activeScene().FindTemplate(row.name);
        if (!stored) {
          ADD_FAILURE() << where << ": no such template";
          continue;
        }
        // A dormant clone: its components are there, none of their hooks has run.
        CheckObject(stored->Build(engine, nullptr), row, where);
      }
    }
  }
}

TEST(ScenesPage, EveryCheckedObjectAndTemplateIsInItsScenesWithItsTagAndComponents) {
  const std::vector<Table> tables = ReadPage();
  std::set<std::string> covered;
  for (const Table& table : tables) {
    if (table.kind == Kind::Objects) covered.insert(table.scenes.begin(), table.scenes.end());
    CheckTable(table);
  }
  for (const std::string& scene : kBuiltInScenes)
    EXPECT_TRUE(covered.count(scene)) << kPage << " has no checked table of objects in " << scene;
}

}  // namespace
