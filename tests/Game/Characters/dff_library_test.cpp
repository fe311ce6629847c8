/*
 * Tests `DffLibrary`, which loads clumps from a model file and finds them by name. Lookups are
 * memoized in `clumpIndexByName`, misses as -1, and `rawSearches` counts the lookups that had to
 * scan. Files are built with the RW writer into a temporary directory. The later tests cover
 * `buildMeshesFromClump`, which makes one scene mesh per used material of each atomic. Each mesh
 * gets either the whole vertex list or, when there are many materials, only the vertices it uses.
 */
#include "Game/Characters/dff_library.h"
#include "Renderer/clump_meshes.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"
#include "tests/support/rw_writer.h"
#include "tests/support/temp_dir.h"

#include "tests/Game/Characters/dff_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace TestSupport::RwWriter;

// A clump of one triangle whose frame carries the name, so the name's bytes lie inside the clump.
Bytes namedClump(const std::string& name, float size) {
    // The frame's node name carries the clump's name. Vertex 1 sits at x = `size`, which is how
    // `firstSize` tells the clumps apart.
    ClumpDesc c;
    c.frames[0].nodeName = name;
    GeometryDesc g;
    g.positions = {{0, 0, 0}, {size, 0, 0}, {0, size, 0}};
    g.normals.assign(3, {0, 0, 1});
    g.uvs.assign(3, {0, 0});
    g.triangles = {{0, 1, 2, 0}};
    c.geometries = {g};
    c.atomics = {{0, 0}};
    return clump(c);
}

std::shared_ptr<Game::DffLibrary> loadLibrary(const std::string& path) {
    Game::Character::LoadOptions options;
    options.modelPath = path;
    return Game::DffLibrary::load(options);
}

float firstSize(const Assets::DffClump* clump) {
    return clump->atomics.at(0).geometry->vertices.at(1).px;
}

// Three lookups cost two raw searches. Misses are memoized too, so asking for "gun" again or
// "pipe" a second time adds only the first "gun" search.
TEST(DffLibrary, FindsClumpsByNameOncePerName) {
    TestSupport::TempDir dir;
    const std::string path =
        dir.write("items.dff", join({namedClump("knife", 1), namedClump("bat", 2), namedClump("pipe", 3)}));
    auto library = loadLibrary(path);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->path, path);
    EXPECT_EQ(library->clumps.size(), 3u);

    // An empty name answers the first clump.
    EXPECT_EQ(firstSize(library->findClump("")), 1.0f);
    EXPECT_EQ(firstSize(library->findClump("pipe")), 3.0f);
    EXPECT_EQ(firstSize(library->findClump("bat")), 2.0f);
    EXPECT_EQ(library->rawSearches, 2u);
    EXPECT_EQ(library->findClump("gun"), nullptr);
    EXPECT_EQ(library->findClump("gun"), nullptr);
    EXPECT_EQ(firstSize(library->findClump("pipe")), 3.0f);
    EXPECT_EQ(library->rawSearches, 3u); // each name searched once, found or not
    EXPECT_EQ(library->clumpIndexByName.at("gun"), -1);
    EXPECT_EQ(library->clumpIndexByName.at("bat"), 1);

    // A memo entry past the clump list answers null.
    library->clumpIndexByName["stale"] = 7;
    EXPECT_EQ(library->findClump("stale"), nullptr);
}

// A missing file, an empty file and a file whose only chunk is not a clump all give null. A
// library with no clumps answers null even for the empty name.
TEST(DffLibrary, FilesThatGiveNoLibrary) {
    TestSupport::TempDir dir;
    EXPECT_EQ(loadLibrary(dir.file("missing.dff")), nullptr);
    EXPECT_EQ(loadLibrary(dir.write("empty.dff", Bytes{})), nullptr);
    EXPECT_EQ(loadLibrary(dir.write("other.dff", chunk(0x16, {}))), nullptr); // a dictionary, no clump

    Game::DffLibrary none;
    EXPECT_EQ(none.findClump(""), nullptr);
}

// ---- Plain clump meshes ----

using TestFixture::vertex;

// Meshes follow material index order: wood, leaf, then out-of-range index 5. "stone" has no
// triangles and makes no mesh, and the empty atomic adds nothing. Each mesh here copies all 8
// vertices.
TEST(ClumpMeshes, OneMeshPerMaterialSharingTheVertexList) {
    Renderer::TextureStore store;
    // Material "wood.png" resolves to the image added as "Wood", which `store.find("wood")` also
    // returns.
    store.add({Assets::TxdImage{"Wood", 1, 1, 1, 0, {1, 2, 3, 255}},
               Assets::TxdImage{"leaf", 1, 1, 1, 0, {0, 0, 0, 0}}});

    auto geometry = std::make_shared<Assets::DffGeometry>();
    for (int i = 0; i < 8; ++i)
        geometry->vertices.push_back(vertex(float(i), float(-i), 0.5f));
    // The reader's default normal is (0, 0, 1), so setting x gives (1, 0, 1), which is copied as
    // is.
    geometry->vertices[3].nx = 1;
    // The triangle using vertex 10 is out of range for 8 vertices and is dropped.
    geometry->triangles = {{0, 1, 2, 1}, {2, 3, 4, 0}, {4, 5, 10, 1}, {5, 6, 7, 1}, {1, 2, 3, 5}};
    geometry->materials = {{{1, 1, 1, 1}, "wood.png"}, {{1, 1, 1, 1}, "leaf"}, {{1, 1, 1, 1}, "stone"}};
    Assets::DffClump clump;
    clump.atomics.push_back({geometry, "a"});
    clump.atomics.push_back({std::make_shared<Assets::DffGeometry>(), "empty"});

    Renderer::Scene scene;
    std::vector<std::string> names;
    const std::vector<Renderer::Mesh*> meshes = Renderer::buildMeshesFromClump(clump, scene, store, &names);
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(names, (std::vector<std::string>{"wood.png", "leaf", ""}));
    EXPECT_EQ(scene.entities.size(), 3u);
    for (const Renderer::Mesh* mesh : meshes) {
        ASSERT_EQ(mesh->vertices.size(), 8u);
        EXPECT_EQ(mesh->vertices[3].normal, (Math::Vector3{1, 0, 1}));
        // The bounds cover the whole shared list: x 0..7, y -7..0 and z 0.5.
        EXPECT_EQ(mesh->boundsMin, (Math::Vector3{0, -7, 0.5f}));
        EXPECT_EQ(mesh->boundsMax, (Math::Vector3{7, 0, 0.5f}));
        EXPECT_EQ(mesh->transform, Math::Matrix4::identity());
        EXPECT_FALSE(mesh->skinned);
        EXPECT_EQ(scene.find(mesh->id), mesh);
    }
    // Material 1: vertex 10 of 8 drops its triangle, the others stay in file order; cut-out alpha.
    ASSERT_EQ(meshes[1]->triangles.size(), 2u);
    EXPECT_EQ(meshes[1]->triangles[0].indices, (std::array<uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ(meshes[1]->triangles[1].indices, (std::array<uint32_t, 3>{5, 6, 7}));
    EXPECT_EQ(meshes[0]->material.texture, store.find("wood"));
    EXPECT_EQ(meshes[0]->material.flags, 0x101829u);
    EXPECT_EQ(meshes[1]->material.texture, store.find("leaf"));
    // Leaf's only pixel has alpha 0 while Wood's is opaque; only the leaf mesh gains the cut-out
    // flag.
    EXPECT_EQ(meshes[1]->material.flags, 0x101829u | Renderer::kMaterialCutoutAlpha);
    // Material 5 of three: untextured, default colours, no fallback.
    EXPECT_EQ(meshes[2]->material.texture, nullptr);
    EXPECT_EQ(meshes[2]->material.colour, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(meshes[2]->material.flags, 0x101829u);

    // Without a name list the meshes are the same.
    EXPECT_EQ(Renderer::buildMeshesFromClump(clump, scene, store, nullptr).size(), 3u);
}

} // namespace

namespace {

// Thousands of materials over one large vertex list would copy that list once per material: past a
// budget each mesh keeps only its own vertices, drawing the same triangles.
TEST(ClumpMeshes, ManyMaterialsDoNotCopyTheVertexListEachTime) {
    // 500 materials over 3000 vertices. Each material m touches only vertices 6m, 6m+1, 6m+2 and
    // 6m+5: for m = 2 that is 12, 13, 14 and 17.
    auto geometry = std::make_shared<Assets::DffGeometry>();
    for (int i = 0; i < 3000; ++i)
        geometry->vertices.push_back(vertex(float(i), 0, 0));
    for (uint32_t m = 0; m < 500; ++m) {
        geometry->triangles.push_back({m * 6, m * 6 + 1, m * 6 + 2, m});
        geometry->triangles.push_back({m * 6 + 2, m * 6 + 1, m * 6 + 5, m});
        geometry->materials.push_back({{1, 1, 1, 1}, ""});
    }
    Assets::DffClump clump;
    clump.atomics.push_back({geometry, "a"});
    Renderer::Scene scene;
    Renderer::TextureStore store;
    const auto meshes = Renderer::buildMeshesFromClump(clump, scene, store, nullptr);
    ASSERT_EQ(meshes.size(), 500u);
    size_t vertices = 0;
    // Each mesh's indices point into its own short list; they still reach the original positions,
    // and the bounds span x 6m..6m+5.
    for (size_t m = 0; m < meshes.size(); ++m) {
        const Renderer::Mesh& mesh = *meshes[m];
        vertices += mesh.vertices.size();
        ASSERT_EQ(mesh.triangles.size(), 2u);
        const float first = float(m * 6);
        EXPECT_EQ(mesh.vertices[mesh.triangles[0].indices[0]].position.x, first);
        EXPECT_EQ(mesh.vertices[mesh.triangles[1].indices[2]].position.x, first + 5);
        EXPECT_EQ(mesh.boundsMin.x, first);
        EXPECT_EQ(mesh.boundsMax.x, first + 5);
    }
    // Four vertices kept per material, 2000 in all, instead of 500 copies of 3000.
    EXPECT_EQ(vertices, 500u * 4);
}

} // namespace
