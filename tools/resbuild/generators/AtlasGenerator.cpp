// "atlas": pictures drawn from shape descriptors (see ShapePainter.h), packed into one sheet,
// and a sprite library that files each picture under its category and label.
//
//   {"generator": "atlas", "size": [1024, 1024], "padding": 2,
//    "categories": [{"name": "nation", "label": "flag_{id}", "cell": [96, 64],
//                    "items": [{"id": 23, "name": "Japan", "shapes": [...]}]}]}
//
// Makes the texture "<stem>_sheet" (stored as <stem>_sheet.png) whose sprites are named
// "<category>_<id>", and the sprite library "<stem>". "{id}" in a label is the item's id; an
// item's "border" [l, b, r, t] makes its sprite nine-sliced.
#include <set>

#include "tools/resbuild/generators/Generators.h"
#include "tools/resbuild/generators/PngWriter.h"
#include "tools/resbuild/generators/ShapePainter.h"

namespace resbuild {

namespace {

// Replaces each "{id}" in the pattern, so "flag_{id}" with id 23 gives "flag_23". The search
// resumes where the digits were put in; digits cannot form a new key, so the loop ends.
std::string Label(std::string pattern, int64_t id) {
    const std::string key = "{id}";
    for (size_t at = pattern.find(key); at != std::string::npos; at = pattern.find(key, at))
        pattern.replace(at, key.size(), std::to_string(id));
    return pattern;
}

// Reads a [width, height] pair of integers from 1 to 4096. Callers pass a null value when the key
// is missing, which fails the array test and so gets the same error as a malformed pair.
bool Size(const nlohmann::json& j, int& w, int& h) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
        return false;
    w = j[0].get<int>();
    h = j[1].get<int>();
    return w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

} // namespace

bool GenerateAtlas(const GeneratorInput& in, std::vector<GeneratedAsset>& out, std::string* error) {
    const auto& p = in.params;
    int sheetW = 0, sheetH = 0;
    if (!Size(p.value("size", nlohmann::json()), sheetW, sheetH)) {
        *error = "\"size\" must be [width, height], each 1 to 4096";
        return false;
    }
    int padding = p.value("padding", 2);
    if (padding < 0 || padding > 64) {
        *error = "\"padding\" must be 0 to 64";
        return false;
    }
    auto categories = p.value("categories", nlohmann::json());
    if (!categories.is_array() || categories.empty()) {
        *error = "\"categories\" must be a non-empty list";
        return false;
    }
    // Four bytes per pixel, all zero to begin with, so the padding and unused space stay
    // transparent.
    std::vector<uint8_t> sheet(size_t(sheetW) * size_t(sheetH) * 4, 0);
    nlohmann::json sprites = nlohmann::json::array(), names = nlohmann::json::array();
    nlohmann::json library = {{"categories", nlohmann::json::array()}};
    // Shelf packing: cells left to right, a new shelf when a row is full.
    int x = padding, y = padding, shelf = 0;
    std::set<std::string> categoryNames;
    for (size_t ci = 0; ci < categories.size(); ++ci) {
        const auto& cat = categories[ci];
        std::string where = "category " + std::to_string(ci);
        if (!cat.is_object() || !cat.contains("name") || !cat["name"].is_string() ||
            !cat.contains("items") || !cat["items"].is_array()) {
            *error = where + ": needs a \"name\" and a list of \"items\"";
            return false;
        }
        std::string name = cat["name"].get<std::string>();
        // Category names must differ because sprite names are built from them. Together with the
        // check for repeated ids, this keeps each "<category>_<id>" unique on the sheet.
        if (!categoryNames.insert(name).second) {
            *error = where + ": the category '" + name + "' appears twice";
            return false;
        }
        int cellW = 0, cellH = 0;
        if (!Size(cat.value("cell", nlohmann::json()), cellW, cellH)) {
            *error = where + ": \"cell\" must be [width, height]";
            return false;
        }
        // A pattern without "{id}" gives the items of the category one and the same label.
        std::string labelPattern = cat.value("label", std::string("{id}"));
        nlohmann::json entries = nlohmann::json::array();
        std::set<int64_t> ids;
        for (size_t ii = 0; ii < cat["items"].size(); ++ii) {
            const auto& item = cat["items"][ii];
            std::string itemWhere = where + " ('" + name + "') item " + std::to_string(ii);
            if (!item.is_object() || !item.contains("id") || !item["id"].is_number_integer()) {
                *error = itemWhere + ": needs an integer \"id\"";
                return false;
            }
            int64_t id = item["id"].get<int64_t>();
            if (!ids.insert(id).second) {
                *error = itemWhere + ": the id " + std::to_string(id) + " appears twice";
                return false;
            }
            // Each picture is painted on its own cell-sized canvas and copied onto the sheet
            // afterwards. An item without "shapes" is painted from an empty list.
            ShapePainter painter(cellW, cellH);
            std::string why;
            if (!painter.Paint(item.value("shapes", nlohmann::json::array()), &why)) {
                *error = itemWhere + ": " + why;
                return false;
            }
            // Starts a new row when the cell and its right-hand padding would pass the edge. On a
            // sheet 1024 wide with padding 2 and cells of 96 x 64, ten fit, at x = 2 to 884; the
            // eleventh moves to x = 2, y = 2 + 64 + 2 = 68.
            if (x + cellW + padding > sheetW) {
                x = padding;
                y += shelf + padding;
                shelf = 0;
            }
            // The width is tested again because a cell wider than the sheet does not fit even on a
            // fresh row. This must come before the copy, which does no bounds checks of its own.
            if (x + cellW + padding > sheetW || y + cellH + padding > sheetH) {
                *error = "the pictures do not fit on a " + std::to_string(sheetW) + " x " +
                         std::to_string(sheetH) + " sheet";
                return false;
            }
            std::vector<uint8_t> cell = painter.Pixels();
            // Copies one row of the cell at a time, since the rows of the sheet are longer than
            // those of the cell.
            for (int row = 0; row < cellH; ++row)
                std::copy_n(
                    cell.begin() + ptrdiff_t(size_t(row) * size_t(cellW) * 4), size_t(cellW) * 4,
                    sheet.begin() + ptrdiff_t((size_t(y + row) * size_t(sheetW) + size_t(x)) * 4));
            // The library entry refers to the picture by this name, so it must be the same in the
            // sprite list, the sub-asset list and the entry. The cell's y counts from the top and
            // is flipped for the rectangle: y = 2 with height 64 on a sheet 1024 high gives 1024 -
            // 2 - 64 = 958.
            std::string spriteName = name + "_" + std::to_string(id);
            // Sprite rectangles count from the sheet's bottom-left corner.
            nlohmann::json sprite = {{"name", spriteName},
                                     {"rect", {x, sheetH - y - cellH, cellW, cellH}},
                                     {"pivot", {0.5, 0.5}}};
            // A nine-slice border (left, bottom, right, top in pixels) for stretchable frames.
            if (item.contains("border")) sprite["border"] = item["border"];
            sprites.push_back(std::move(sprite));
            names.push_back(spriteName);
            entries.push_back({{"label", Label(labelPattern, id)}, {"sprite", spriteName}});
            x += cellW + padding;
            // Keeps the tallest cell of the row, so the next row starts below it even when shorter
            // cells follow.
            shelf = std::max(shelf, cellH);
        }
        library["categories"].push_back({{"name", name}, {"entries", entries}});
    }
    std::string png;
    // Both assets are added only after the encoding succeeds, so a failure here or earlier leaves
    // OUT as it was.
    if (!EncodePng(sheetW, sheetH, sheet, &png, error)) return false;
    out.push_back({in.stem + "_sheet",
                   in.stem + "_sheet.png",
                   "Texture2D",
                   std::move(png),
                   {{"sprites", sprites}, {"subAssets", names}}});
    out.push_back({in.stem, in.stem + ".spritelib.json", "SpriteLibrary", library.dump(2), {}});
    return true;
}

} // namespace resbuild
