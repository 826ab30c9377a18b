#include "engine/render/model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using engine::ModelLimits;
using engine::ReadModel;
using engine::ReadSharedModel;

const std::string kBroken = std::string(TRIFORM_FIXTURES_DIR) + "/models";

std::string Why(const std::string& file, const std::string& root = {},
                const ModelLimits& limits = {}) {
    std::string error;
    std::vector<std::string> warnings;
    auto model = ReadModel(file, error, warnings, root, limits);
    EXPECT_FALSE(model) << file;
    EXPECT_NE(error.find("model file '" + file + "'"), std::string::npos) << error;
    return error;
}

// Each of these broken files is refused with its reason, naming the file; none reads past a
// buffer, takes gigabytes or opens a file outside the folder (AddressSanitizer watches the
// first two in the sanitized build).
TEST(ModelReader, BrokenFilesAreRefusedNamingTheFile) {
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"cubic_short.gltf", "clip 'Wave' has keys that do not match their times"},
        {"accessor_offset_wraps.gltf", "accessor 0 reaches past its buffer view"},
        {"view_offset_wraps.gltf", "buffer view 0 reaches past its buffer"},
        {"indices_past_view.gltf", "accessor 1 reaches past its buffer view"},
        {"stride_below_element.gltf", "closer together than their size"},
        {"zeros_everywhere.gltf", "it grows past"},
        {"uri_climbs_out.gltf", "is outside the content folder"},
        {"image_climbs_out.gltf", "is outside the content folder"},
        {"uri_names_a_folder.gltf", "is a folder, not a file"},
        {"uri_absolute.gltf", "etc/passwd"},
        {"glb_chunk_too_long.glb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string error = Why(kBroken + "/" + c.file, kBroken);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

class ModelFiles : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(dir / "inner"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    // A model of one triangle on the last of `depth` nodes, each the child of the one before.
    static std::string Chain(int depth, const std::string& bufferUri) {
        std::string nodes;
        for (int i = 0; i + 1 < depth; ++i)
            nodes += "{\"children\": [" + std::to_string(i + 1) + "]},";
        nodes += "{\"mesh\": 0}";
        return R"({"asset": {"version": "2.0"}, "nodes": [)" + nodes +
               R"(], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
               "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
               "bufferViews": [{"buffer": 0, "byteLength": 36}],
               "buffers": [{"byteLength": 36, "uri": ")" +
               bufferUri + "\"}]}";
    }
    std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) /
        ("triform_model_reader_" + std::to_string(static_cast<long>(getpid())));
};

// A chain of nodes far deeper than any stack is walked, parents first.
TEST_F(ModelFiles, AVeryDeepChainOfNodesReads) {
    constexpr int kDepth = 100000;
    std::ofstream(dir / "tri.bin", std::ios::binary) << std::string(36, '\0');
    const std::string file = Write("deep.gltf", Chain(kDepth, "tri.bin"));
    std::string error;
    std::vector<std::string> warnings;
    auto model = ReadModel(file, error, warnings);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->order.size(), static_cast<std::size_t>(kDepth));
    EXPECT_EQ(model->order.front(), 0);
    EXPECT_EQ(model->order.back(), kDepth - 1);
    EXPECT_EQ(model->nodes.back().parent, kDepth - 2);
}

// A buffer beside the model, or in a folder of the content root above it, reads; one outside
// the root, one larger than the limit, or a model over the node limit does not.
TEST_F(ModelFiles, NamedFilesAreConfinedToTheRootAndBounded) {
    std::ofstream(dir / "tri.bin", std::ios::binary) << std::string(36, '\0');
    const std::string up = Write("inner/up.gltf", Chain(1, "../tri.bin"));
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(ReadModel(up, error, warnings, dir.string())) << error;
    EXPECT_NE(Why(up, (dir / "inner").string()).find("outside the content folder"),
              std::string::npos);

    ModelLimits small;
    small.fileBytes = 35;
    EXPECT_NE(Why(up, dir.string(), small).find("larger than 35 bytes"), std::string::npos);
    ModelLimits few;
    few.nodes = 3;
    EXPECT_NE(Why(Write("four.gltf", Chain(4, "tri.bin")), {}, few).find("4 nodes, more than 3"),
              std::string::npos);
    // The model itself must be inside its root too.
    EXPECT_NE(Why(up, (dir / "elsewhere").string()).find("outside the content folder"),
              std::string::npos);
}

// A shared model is handed out again only while the files it was read from hold the same
// bytes: a buffer that changed is read anew, and one that went is missed.
TEST_F(ModelFiles, ASharedModelIsReadAgainOnceAFileItNamesChanges) {
    std::ofstream(dir / "tri.bin", std::ios::binary) << std::string(36, '\0');
    const std::string file = Write("shared.gltf", Chain(2, "tri.bin"));
    std::string error;
    std::vector<std::string> warnings;
    auto first = ReadSharedModel(file, error, warnings);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(ReadSharedModel(file, error, warnings), first);

    const float ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::ofstream(dir / "tri.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(ones), sizeof ones);
    auto changed = ReadSharedModel(file, error, warnings);
    ASSERT_TRUE(changed) << error;
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->nodes.back().meshes.at(0).positions.at(0).y, 1.0f);

    std::filesystem::remove(dir / "tri.bin");
    EXPECT_FALSE(ReadSharedModel(file, error, warnings));
    EXPECT_NE(error.find("model file '" + file + "'"), std::string::npos) << error;
}

}  // namespace
