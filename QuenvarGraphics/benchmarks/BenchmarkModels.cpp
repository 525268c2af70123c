/*
 * Generates the model files that the benchmarks load, and the grid behind the larger ones. A file
 * function builds its text on the first call, writes it to a folder under the system's temporary
 * directory and returns the stored path; later calls only return the path. Files of fixed size
 * keep it in a function static, files sized by an argument in a static map keyed by that count.
 * The maps have no lock, so calls to one of those functions must not overlap.
 */
#include "BenchmarkModels.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace qvGraphicsBenchmarks
{
    namespace
    {
        // A mesh has 100 x 50 quads, so 10,000 triangles, and 100 meshes make 1,000,000.
        constexpr uint32_t MESHES = 100;
        constexpr uint32_t GRID_COLUMNS = 100;
        constexpr uint32_t GRID_ROWS = 50;

        std::string folder()
        {
            // The initializer runs once, before the first write, because opening an output file
            // does not create missing directories.
            static const std::string path = [] {
                const std::filesystem::path p = std::filesystem::temp_directory_path() / "QuenvarGraphicsBenchmarks";
                std::filesystem::create_directories(p);
                return p.string();
            }();
            return path;
        }

        template <class T>
        void append(std::string& out, const std::vector<T>& values)
        {
            // Copies the elements as they lie in memory, so the bytes have the little-endian order
            // of glTF only on a little-endian processor.
            out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
        }

        // One buffer of `meshCount` copies of the grid; per mesh, three vertex views and one index view. An
        // external buffer is named `binaryName`.
        void writeGltf(std::string& json, std::string& binary, uint32_t meshCount, const char* binaryName)
        {
            const Grid grid = makeGrid(GRID_COLUMNS, GRID_ROWS);
            const size_t vertexCount = grid.positions.size() / 3;
            std::ostringstream views, accessors, meshes;
            for (uint32_t m = 0; m < meshCount; ++m)
            {
                // Each mesh starts where the last one ended. With 5,151 vertices and 30,000
                // indices a mesh takes 61,812 + 61,812 + 41,208 + 120,000 = 284,832 bytes, so the
                // views of mesh 1 start at 284832, 346644, 408456 and 449664.
                const size_t at = binary.size();
                append(binary, grid.positions);
                append(binary, grid.normals);
                append(binary, grid.texCoords);
                append(binary, grid.indices);
                const size_t p = grid.positions.size() * 4, n = grid.normals.size() * 4, t = grid.texCoords.size() * 4,
                             i = grid.indices.size() * 4;
                const size_t offsets[] = {at, at + p, at + p + n, at + p + n + t};
                const size_t lengths[] = {p, n, t, i};
                // m + v is zero for the very first view alone, so each later one, also the first
                // of a later mesh, is preceded by a comma.
                for (int v = 0; v < 4; ++v)
                    views << (m + v ? "," : "") << "{\"buffer\":0,\"byteOffset\":" << offsets[v] << ",\"byteLength\":" << lengths[v] << "}";
                const char* types[] = {"VEC3", "VEC3", "VEC2", "SCALAR"};
                // Accessors are numbered like the views they read: mesh 2 owns 8 to 11, with its
                // indices in 11. In glTF, component type 5126 is float and 5125 is unsigned int.
                for (int v = 0; v < 4; ++v)
                    accessors << (m + v ? "," : "") << "{\"bufferView\":" << m * 4 + v << ",\"componentType\":"
                              << (v == 3 ? 5125 : 5126) << ",\"count\":" << (v == 3 ? grid.indices.size() : vertexCount)
                              << ",\"type\":\"" << types[v] << "\"}";
                meshes << (m ? "," : "") << "{\"primitives\":[{\"attributes\":{\"POSITION\":" << m * 4
                       << ",\"NORMAL\":" << m * 4 + 1 << ",\"TEXCOORD_0\":" << m * 4 + 2 << "},\"indices\":" << m * 4 + 3
                       << "}]}";
            }
            std::ostringstream nodes;
            for (uint32_t m = 0; m < meshCount; ++m)
                nodes << (m ? "," : "") << "{\"mesh\":" << m << ",\"translation\":[" << m << ",0,0]}";
            // Put together last, because the buffer's length is known only once all meshes are
            // appended. A null name leaves out the uri, which in a binary glTF file makes the
            // buffer refer to the file's own binary chunk.
            json = std::string("{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":") + std::to_string(binary.size()) +
                   (binaryName != nullptr ? std::string(",\"uri\":\"") + binaryName + "\"" : std::string()) + "}],\"bufferViews\":[" + views.str() + "],\"accessors\":[" +
                   accessors.str() + "],\"meshes\":[" + meshes.str() + "],\"nodes\":[" + nodes.str() +
                   "],\"scenes\":[{\"nodes\":[0]}],\"scene\":0}";
        }

        void writeFile(const std::string& path, const std::string& bytes)
        {
            // Binary mode keeps line ends from being translated, which would shift the byte
            // offsets. The temporary stream closes at the end of the statement, so the file is
            // complete when its path is handed out.
            std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        }

        // Each file is written once per run and count; write returns its path.
        template <class Write>
        const std::string& writtenOnce(std::map<uint32_t, std::string>& paths, uint32_t count, Write write)
        {
            // A new count gets an empty path, which marks the file as not yet written. The
            // returned reference stays valid when other counts are added, since std::map does not
            // move its elements.
            std::string& path = paths[count];
            if (path.empty())
                path = write();
            return path;
        }

        // The model text as <stem><count>.<extension> in the folder; its path.
        std::string writeModel(const char* stem, uint32_t count, const char* extension, const std::string& text)
        {
            const std::string path = folder() + "/" + stem + std::to_string(count) + "." + extension;
            writeFile(path, text);
            return path;
        }

        // Writes the three float positions of one triangle as <binary>.bin; the glTF text up to its
        // accessors, which read them.
        std::string triangleGltfHead(const char* binary)
        {
            std::string bytes;
            // Nine floats of four bytes make the 36 bytes that the text below declares.
            append(bytes, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
            writeFile(folder() + "/" + binary + ".bin", bytes);
            // The text ends in a comma inside the open top-level object, so the caller must go on
            // with another member and close the object.
            return std::string("{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":36,\"uri\":\"") + binary +
                   ".bin\"}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],"
                   "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}],";
        }

        void appendLe32(std::string& out, uint32_t value)
        {
            // Lowest byte first whatever the processor's own order: 2 becomes 02 00 00 00.
            for (int i = 0; i < 4; ++i)
                out.push_back(char(value >> (8 * i)));
        }
    }

    // Lays out (columns + 1) x (rows + 1) vertices row by row and two triangles a quad: 1000 x 500
    // gives 501,501 vertices and 1,000,000 triangles. Both arguments must be at least 1, because
    // the texture coordinates divide by them.
    Grid makeGrid(uint32_t columns, uint32_t rows)
    {
        Grid grid;
        for (uint32_t y = 0; y <= rows; ++y)
            for (uint32_t x = 0; x <= columns; ++x)
            {
                // The height is a small repeatable ripple between 0 and 0.004: x = 1, y = 0 gives
                // 7 % 5 = 2, so 0.002. The stored normals ignore it and point straight along z.
                grid.positions.insert(grid.positions.end(), {float(x) * 0.01f, float(y) * 0.01f, float((x * 7 + y * 3) % 5) * 0.001f});
                grid.normals.insert(grid.normals.end(), {0.0f, 0.0f, 1.0f});
                grid.texCoords.insert(grid.texCoords.end(), {float(x) / float(columns), float(y) / float(rows)});
            }
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < columns; ++x)
            {
                // The quad's corners: b is next to a, c is a's neighbour in the next row and d
                // lies opposite a. With 100 columns, x = 2 and y = 1 give 103, 104, 204 and 205.
                // The triangles share the diagonal from a to d and both run counter-clockwise seen
                // from +z, in agreement with the normals.
                const uint32_t a = y * (columns + 1) + x, b = a + 1, c = a + columns + 1, d = c + 1;
                grid.indices.insert(grid.indices.end(), {a, b, d, a, d, c});
            }
        return grid;
    }

    namespace
    {
        std::string writeGltfJsonFile(uint32_t meshCount, const std::string& name)
        {
            std::string json, binary;
            // The buffer is named without its folder, because glTF resolves a relative uri against
            // the place of the .gltf file; both must stay in one folder.
            writeGltf(json, binary, meshCount, (name + ".bin").c_str());
            writeFile(folder() + "/" + name + ".bin", binary);
            writeFile(folder() + "/" + name + ".gltf", json);
            return folder() + "/" + name + ".gltf";
        }
    }

    const std::string& gltfJsonFile()
    {
        static const std::string path = writeGltfJsonFile(MESHES, "model");
        return path;
    }

    const std::string& largeGltfJsonFile()
    {
        // Ten times the meshes make 10,000,000 triangles and a binary of 284,832,000 bytes.
        static const std::string path = writeGltfJsonFile(10 * MESHES, "model-large");
        return path;
    }

    const std::string& gltfBinaryFile()
    {
        static const std::string path = [] {
            std::string json, binary;
            writeGltf(json, binary, MESHES, nullptr);
            // The binary format wants chunks in multiples of four bytes, with spaces as JSON
            // padding. This must come before the lengths are written. The binary part needs no
            // padding, as it consists of four-byte values.
            while (json.size() % 4 != 0)
                json.push_back(' ');
            std::string file = "glTF";
            appendLe32(file, 2);
            // The total length counts 28 bytes besides the contents: 12 for the file header and 8
            // for the header of each of the two chunks.
            appendLe32(file, uint32_t(28 + json.size() + binary.size()));
            appendLe32(file, uint32_t(json.size()));
            appendLe32(file, 0x4E4F534Au);
            file += json;
            appendLe32(file, uint32_t(binary.size()));
            appendLe32(file, 0x004E4942u);
            file += binary;
            writeFile(folder() + "/model.glb", file);
            return folder() + "/model.glb";
        }();
        return path;
    }

    const std::string& objFile()
    {
        static const std::string path = [] {
            // 1000 x 500 quads: 1,000,000 triangles.
            const Grid grid = makeGrid(1000, 500);
            std::string text = "# benchmark grid\nmtllib none.mtl\no Grid\n";
            char line[128];
            for (size_t v = 0; v < grid.positions.size() / 3; ++v)
            {
                // snprintf returns the length the text needs, even if it was cut, and append takes
                // that many characters from the buffer. Each line must therefore stay below 128
                // characters; the longest here, a face with six-digit numbers, has 50.
                text.append(line, size_t(std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", grid.positions[3 * v],
                                                       grid.positions[3 * v + 1], grid.positions[3 * v + 2])));
                text.append(line, size_t(std::snprintf(line, sizeof line, "vt %.6f %.6f\n", grid.texCoords[2 * v],
                                                       grid.texCoords[2 * v + 1])));
            }
            text += "vn 0 0 1\n";
            for (size_t t = 0; t < grid.indices.size(); t += 3)
            {
                // OBJ counts from 1, hence the added one. Each vertex wrote one v and one vt line,
                // so a single number serves for both, and all corners share the only normal.
                const uint32_t a = grid.indices[t] + 1, b = grid.indices[t + 1] + 1, c = grid.indices[t + 2] + 1;
                text.append(line, size_t(std::snprintf(line, sizeof line, "f %u/%u/1 %u/%u/1 %u/%u/1\n", a, a, b, b, c, c)));
            }
            writeFile(folder() + "/model.obj", text);
            return folder() + "/model.obj";
        }();
        return path;
    }

    const std::string& gltfManyNodesFile(uint32_t nodes)
    {
        static std::map<uint32_t, std::string> paths;
        return writtenOnce(paths, nodes, [nodes] {
            // One triangle shared by every mesh; a node per mesh reference.
            constexpr uint32_t MESH_KINDS = 4;
            // The binary's name carries no count, since its bytes are the same for each count.
            std::string json = triangleGltfHead("nodes") + "\"meshes\":[";
            for (uint32_t m = 0; m < MESH_KINDS; ++m)
                json += std::string(m ? "," : "") + "{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}";
            json += "],\"nodes\":[";
            // Nodes take the meshes in turn: node 5 refers to mesh 5 % 4 = 1.
            for (uint32_t n = 0; n < nodes; ++n)
                json += std::string(n ? "," : "") + "{\"mesh\":" + std::to_string(n % MESH_KINDS) + "}";
            return writeModel("nodes", nodes, "gltf", json + "]}");
        });
    }

    const std::string& objManyGroupsFile(uint32_t groups)
    {
        static std::map<uint32_t, std::string> paths;
        return writtenOnce(paths, groups, [groups] {
            std::string text = "# benchmark groups\n";
            for (uint32_t g = 0; g < groups; ++g)
            {
                // OBJ numbers vertices through the whole file and does not restart at a group:
                // group 2 uses vertices 7, 8 and 9.
                const uint32_t first = 3 * g + 1;
                text += "g part" + std::to_string(g) + "\nv 0 0 " + std::to_string(g) + "\nv 1 0 0\nv 0 1 0\nf " +
                        std::to_string(first) + " " + std::to_string(first + 1) + " " + std::to_string(first + 2) + "\n";
            }
            return writeModel("groups", groups, "obj", text);
        });
    }

    const std::string& gltfNodeChainFile(uint32_t nodes)
    {
        static std::map<uint32_t, std::string> paths;
        return writtenOnce(paths, nodes, [nodes] {
            std::string json = triangleGltfHead("chain") + "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"nodes\":[";
            // Each node is the only child of the one before, so the tree is as deep as the count.
            // Three nodes give {"mesh":0,"children":[1]},{"children":[2]},{}.
            for (uint32_t n = 0; n < nodes; ++n)
            {
                json += n == 0 ? "{\"mesh\":0" : ",{";
                // The last node has no child. Only node 0 needs a comma here, after its mesh
                // member.
                if (n + 1 < nodes)
                    json += std::string(n == 0 ? "," : "") + "\"children\":[" + std::to_string(n + 1) + "]";
                json += "}";
            }
            return writeModel("chain", nodes, "gltf", json + "]}");
        });
    }

    const std::string& objManyMaterialsFile(uint32_t materials)
    {
        static std::map<uint32_t, std::string> paths;
        return writtenOnce(paths, materials, [materials] {
            // The count is part of the library's name, so that a file for another count does not
            // overwrite the materials this one refers to.
            const std::string library = "materials" + std::to_string(materials) + ".mtl";
            std::string mtl;
            for (uint32_t m = 0; m < materials; ++m)
                mtl += "newmtl m" + std::to_string(m) + "\nKd 0.5 0.5 0.5\n";
            writeFile(folder() + "/" + library, mtl);
            std::string text = "mtllib " + library + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
            // The faces all reuse the same three vertices, so only the number of materials and
            // their switches grows with the count.
            for (uint32_t m = 0; m < materials; ++m)
                text += "usemtl m" + std::to_string(m) + "\nf 1 2 3\n";
            return writeModel("materials", materials, "obj", text);
        });
    }

    std::vector<unsigned char> readWhole(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        // Stream buffer iterators hand over each byte as it is, whitespace included. A file that
        // cannot be opened gives an empty vector.
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
}
