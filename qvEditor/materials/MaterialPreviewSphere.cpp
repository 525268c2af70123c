/*
 * Generates the preview sphere's triangles in memory and registers them once as a hidden, shared
 * mesh. build() writes the latitude and longitude body, then the two pole caps, into a single
 * table that vertices() keeps alive for the whole program. ensureMesh() hands that table to the
 * mesh as buffer 0, derives binormals and tangents from it as buffers 1 and 2, describes all three
 * in the input layout and loads the mesh last.
 */
#include <qvEditor/materials/MaterialPreviewSphere.h>

#include <QuenvarGraphics/meshes/MeshUtils.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>

#include <cmath>
#include <utility>

namespace qvEditor
{
    namespace MaterialPreviewSphere
    {
        namespace
        {
            // The three counts below fix the number of vertices, so a change to one of them needs
            // a matching VERTEX_COUNT in the header.
            constexpr int SEGMENTS = 32;
            // 11.25 degrees of latitude each.
            constexpr int BANDS = 16;
            // Points around a pole's cone, and the radius of its base about the pole.
            constexpr int CAP_POINTS = 40;
            // At this radius the unit sphere's surface stands at y = 0.99875, so the cone's base
            // at y = 1 floats just above it.
            constexpr float CAP_RADIUS = 0.05f;
            constexpr float PI = 3.14159265358979f;

            Vertex vertex(float x, float y, float z, float u, float v, float nx, float ny, float nz)
            {
                return Vertex{{x, y, z}, {u, v}, {nx, ny, nz}};
            }

            // Ring 0 is the north pole, ring BANDS the south pole; the seam's point is repeated at u 0 and 1.
            Vertex bodyPoint(int ring, int segment)
            {
                // Ring 4 gives 45 degrees and y = 0.707; ring 8 is the equator, with y = 0 and
                // radius 1.
                const float latitude = PI / 2.f - PI * float(ring) / float(BANDS);
                const float longitude = 2.f * PI * float(segment) / float(SEGMENTS);
                const float radius = std::cos(latitude);
                const float x = radius * std::cos(longitude);
                const float y = std::sin(latitude);
                const float z = radius * std::sin(longitude);
                // On a unit sphere about the origin the position is also the unit normal, hence x,
                // y, z twice.
                return vertex(x, y, z, float(segment) / float(SEGMENTS), float(ring) / float(BANDS), x, y, z);
            }

            void addBody(std::vector<Vertex>& out)
            {
                for (int ring = 0; ring < BANDS; ++ring)
                    for (int segment = 0; segment < SEGMENTS; ++segment)
                    {
                        // a and b lie on the upper ring, c and d below them on the next. Segment
                        // 31 uses segment 32 for b and d, which closes the sphere with u = 1
                        // rather than jumping back to 0.
                        const Vertex a = bodyPoint(ring, segment);
                        const Vertex b = bodyPoint(ring, segment + 1);
                        const Vertex c = bodyPoint(ring + 1, segment);
                        const Vertex d = bodyPoint(ring + 1, segment + 1);
                        // At the poles one of the two collapses onto the pole point.
                        out.insert(out.end(), {a, c, b, b, c, d});
                    }
            }

            // sign +1: the north pole (texture v 0), -1: the south pole (v 1). The cone's sides, then the disc
            // that closes it over the pole, hidden under it.
            void addCap(std::vector<Vertex>& out, float sign)
            {
                const float v = sign > 0.f ? 0.f : 1.f;
                // The base keeps a v slightly inside the texture's edge, so the cone's sides span
                // v 0 to 0.005 in the north and 1 to 0.995 in the south.
                const float baseV = sign > 0.f ? 0.005f : 0.995f;
                const Vertex apex = vertex(0.f, sign * POLE_APEX, 0.f, 0.5f, v, 0.f, sign, 0.f);
                const Vertex pole = vertex(0.f, sign, 0.f, 0.5f, baseV, 0.f, sign, 0.f);
                // Index 40 comes back to the angle of index 0 but with u = 1. The normal is the
                // point's direction from the origin, divided by its length of about 1.00125 to
                // make it a unit vector.
                const auto basePoint = [sign, baseV](int index) {
                    const float angle = 2.f * PI * float(index) / float(CAP_POINTS);
                    const float x = CAP_RADIUS * std::cos(angle);
                    const float z = CAP_RADIUS * std::sin(angle);
                    const float length = std::sqrt(x * x + 1.f + z * z);
                    return vertex(x, sign, z, float(index) / float(CAP_POINTS), baseV, x / length, sign / length,
                                  z / length);
                };
                for (int index = 0; index < CAP_POINTS; ++index)
                {
                    const Vertex first = basePoint(index);
                    const Vertex second = basePoint(index + 1);
                    // Mirrored in y, the south cap winds the other way round.
                    if (sign > 0.f)
                        out.insert(out.end(), {apex, first, second});
                    else
                        out.insert(out.end(), {apex, second, first});
                }
                // The disc repeats the base points with the same winding as the sides, but around
                // the pole at y = ±1 instead of the apex.
                for (int index = 0; index < CAP_POINTS; ++index)
                {
                    const Vertex first = basePoint(index);
                    const Vertex second = basePoint(index + 1);
                    if (sign > 0.f)
                        out.insert(out.end(), {pole, first, second});
                    else
                        out.insert(out.end(), {pole, second, first});
                }
            }

            std::vector<Vertex> build()
            {
                std::vector<Vertex> out;
                // The body gives 16 × 32 × 6 = 3072 vertices and each cap 40 × 3 × 2 = 240,
                // together 3552. ensureMesh passes the same constant as the vertex count, so the
                // table must hold exactly that many.
                out.reserve(VERTEX_COUNT);
                addBody(out);
                addCap(out, 1.f);
                addCap(out, -1.f);
                return out;
            }

            // Leaves the offset as the attribute type initialises it; ensureMesh sets offsets only
            // on the copies used for generation.
            qvGraphics::MeshInputLayoutAttribute attribute(const char* name, unsigned int buffer, qvGraphics::FORMAT format)
            {
                qvGraphics::MeshInputLayoutAttribute described;
                described._name = name;
                described._bufferIndex = buffer;
                described._format = format;
                return described;
            }
        }

        const std::vector<Vertex>& vertices()
        {
            // A function-local static is built once, on the first call, even if several threads
            // arrive together.
            static const std::vector<Vertex> table = build();
            return table;
        }

        qvGraphics::Mesh* ensureMesh()
        {
            qvGraphics::MeshManager* meshes = qvGraphics::MeshManager::getInstance();
            // A mesh already registered under the name is returned as it is, without checking or
            // refilling its buffers.
            if (qvGraphics::Mesh* existing = meshes->get(MESH_NAME))
                return existing;
            qvGraphics::Mesh* mesh = meshes->createOrRetrieve(MESH_NAME);
            if (mesh == nullptr)
                return nullptr;
            const std::vector<Vertex>& table = vertices();
            // The view takes a non-const pointer, but the table is a const object: nothing may
            // write through this view.
            const qvMemory::BufferView<unsigned char> data(
                reinterpret_cast<unsigned char*>(const_cast<Vertex*>(table.data())), table.size() * sizeof(Vertex));
            mesh->setHidden(true);
            mesh->setVertexCount(VERTEX_COUNT);
            mesh->addVertexBuffer(data, STRIDE);

            const qvGraphics::MeshInputLayoutAttribute position = attribute("POSITION", 0, qvGraphics::R32G32B32_FLOAT);
            const qvGraphics::MeshInputLayoutAttribute texCoord = attribute("TEXCOORD", 0, qvGraphics::R32G32_FLOAT);
            qvGraphics::AttributeGenerationInfo generation;
            // Both views cover the whole interleaved table; offset and stride pick out the
            // attribute. Texture coordinates begin at byte 12, after three 4-byte position floats,
            // and recur every 32 bytes.
            generation._positionData = data;
            generation._texCoordData = data;
            generation._positionAttribute = position;
            generation._texCoordAttribute = texCoord;
            generation._positionAttribute._offset = 0;
            generation._texCoordAttribute._offset = 12;
            generation._positionStride = STRIDE;
            generation._texCoordStride = STRIDE;
            generation._frontCcw = true;
            qvGraphics::AttributeGenerationOutput binormals = qvGraphics::MeshUtils::computeBinormals(generation);
            qvGraphics::AttributeGenerationOutput tangents = qvGraphics::MeshUtils::computeTangents(generation);
            // The order of these two calls gives the binormals buffer 1 and the tangents buffer 2,
            // the indices the layout below names. Each element is three floats, so the stride is
            // 12.
            mesh->addVertexBufferForward(std::move(binormals._buffer), 12);
            mesh->addVertexBufferForward(std::move(tangents._buffer), 12);

            // Position, texture coordinate and normal are added in the order of Vertex's fields,
            // all from buffer 0.
            qvGraphics::MeshInputLayout layout;
            layout.addAttribute(position);
            layout.addAttribute(texCoord);
            layout.addAttribute(attribute("NORMAL", 0, qvGraphics::R32G32B32_FLOAT));
            layout.addAttribute(attribute("BINORMAL", 1, qvGraphics::R32G32B32_FLOAT));
            layout.addAttribute(attribute("TANGENT", 2, qvGraphics::R32G32B32_FLOAT));
            mesh->setInputLayout(layout);
            // Loaded only once the buffers and the layout are complete.
            mesh->load();
            return mesh;
        }
    }
}
