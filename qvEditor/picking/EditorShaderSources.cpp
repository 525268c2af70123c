/*
 * Assembles the editor's shader texts from macros, relying on the compiler joining adjacent string
 * literals. Vertex and pixel texts hold an HLSL half and a GLSL half, chosen by QV_HLSL; geometry
 * texts are HLSL alone. For a handle, the HLSL vertex stage passes on clip positions and the
 * object's origin, the geometry stage builds triangles of fixed size around that origin, and the
 * pixel stage writes a colour or an id. Drawing and picking share the same shape macros and differ
 * only in the vertex struct passed in, so what can be clicked is what is seen. Names and order of
 * inputs must agree with the mesh layouts and the slots set on the shaders.
 */
#include <qvEditor/picking/EditorShaderSources.h>

namespace qvEditor::EditorShaderSources
{
// Matrices are stored row by row; some compilers ignore the flag that asks for the same.
#define QV_EDITOR_PRELUDE "#pragma pack_matrix(row_major)\n"
// The member order is a contract with makeEditorSceneShader, which adds the view slot before the
// projection slot: viewMat takes bytes 0 to 63, projMat 64 to 127. Being the only cbuffer of its
// text, it lands in slot 0 without a register clause.
#define QV_EDITOR_PASS_CONSTANTS \
    "cbuffer passConstants\n"    \
    "{\n"                        \
    "    matrix viewMat;\n"      \
    "    matrix projMat;\n"      \
    "};\n"
// What the picking vertex stage gives its geometry and pixel stages.
#define QV_EDITOR_PICKING_VERTEX_OUTPUT \
    "struct PickingVertex\n"            \
    "{\n"                               \
    "    float4 position : SV_POSITION;\n" \
    "    nointerpolation uint4 id : PICKINGID;\n" \
    "    float4 originPosition : ORIGIN_POSITION;\n" \
    "};\n"
// It has the same position and originPosition members as PickingVertex, which the shape macros use
// by name. Renaming one in a single struct would break half of the geometry texts.
#define QV_EDITOR_GIZMO_VERTEX_OUTPUT \
    "struct GizmoVertex\n"            \
    "{\n"                             \
    "    float4 position : SV_POSITION;\n" \
    "    float4 color : COLOR;\n"     \
    "    float4 originPosition : ORIGIN_POSITION;\n" \
    "};\n"
// Vectors are columns, so the world matrix acts first, then the view, then the projection. The
// positions are left undivided by w because the geometry stage needs the raw difference between
// them. The including main must name its variables input and output.
#define QV_EDITOR_VERTEX_PLACEMENT \
    "    matrix mvp = mul(projMat, mul(viewMat, input.world));\n" \
    "    output.position = mul(mvp, input.position);\n"           \
    "    output.originPosition = mul(mvp, float4(0.0, 0.0, 0.0, 1.0));\n"

// The OpenGL back-end compiles no geometry stage: there a handle is its line itself, placed as the geometry
// stage places the line's ends (the origin's clip position plus the clip-space offset, scaled to the handle's
// length), so that it keeps its size on screen and its pickable shape is its drawn shape.
#define QV_EDITOR_GLSL_PLACEMENT(handle)                                                \
    "    mat4 mvp = projMat * viewMat * WORLD_MATRIX;\n"                              \
    "    vec4 placed = mvp * POSITION;\n"                                             \
    "    PIX_ORIGIN_POSITION = mvp * vec4(0.0, 0.0, 0.0, 1.0);\n"                     \
    "    gl_Position = " handle ";\n"
// Scene entities keep their ordinary projected position, so their ids cover the pixels they are
// drawn on.
#define QV_EDITOR_GLSL_SCENE_PLACE "placed"
// The origin is divided by w but the offset is not, which cancels the effect of distance. An
// origin of (2, 0, 9, 10) becomes (0.2, 0, 0.9, 1); an offset of (1, 0, 0, 0) then adds 0.15 and
// ends at x = 0.35. With the object twice as far away the offset would still add 0.15. The factor
// must equal AXIS_LENGTH, or handles would differ in length between the two back-ends.
#define QV_EDITOR_GLSL_HANDLE_PLACE \
    "PIX_ORIGIN_POSITION / PIX_ORIGIN_POSITION.w + (placed - PIX_ORIGIN_POSITION) * 0.15"
// The GLSL counterpart of the HLSL buffer, with the same member order. The std140 layout fixes the
// offsets at 0 and 64, and binding 0 matches the buffer the shader set-up fills.
#define QV_EDITOR_GLSL_PASS_CONSTANTS              \
    "layout(binding = 0, std140) uniform passConstants\n" \
    "{\n"                                          \
    "    mat4 viewMat;\n"                          \
    "    mat4 projMat;\n"                          \
    "};\n"
// Starts with #else because it continues the #ifdef left open by QV_EDITOR_HLSL_PICKING_VERTEX; it
// can only follow that macro. The argument is the GLSL expression for the final position. The id
// travels as flat, since integers cannot be interpolated.
#define QV_EDITOR_GLSL_PICKING_VERTEX(handle)                        \
    "#else\n" QV_EDITOR_GLSL_PASS_CONSTANTS                          \
    "in vec4 POSITION;\n"                                            \
    "in mat4 WORLD_MATRIX;\n"                                        \
    "in uvec4 PICKINGID;\n"                                          \
    "flat out uvec4 PIX_PICKINGID;\n"                                \
    "out vec4 PIX_ORIGIN_POSITION;\n"                                \
    "void main()\n"                                                  \
    "{\n"                                                            \
    QV_EDITOR_GLSL_PLACEMENT(handle)                                 \
    "    PIX_PICKINGID = PICKINGID;\n"                                \
    "}\n"                                                            \
    "#endif\n"
#define QV_EDITOR_HLSL_PICKING_VERTEX                 \
    QV_EDITOR_PRELUDE "#ifdef QV_HLSL\n" QV_EDITOR_PASS_CONSTANTS \
    "struct VertexInput\n"                            \
    "{\n"                                             \
    "    float4 position : POSITION;\n"               \
    "    matrix world : WORLD_MATRIX;\n"              \
    "    uint4 id : PICKINGID;\n"                     \
    "};\n"                                            \
    QV_EDITOR_PICKING_VERTEX_OUTPUT                   \
    "PickingVertex main(VertexInput input)\n"         \
    "{\n"                                             \
    "    PickingVertex output;\n"                     \
    QV_EDITOR_VERTEX_PLACEMENT                        \
    "    output.id = input.id;\n"                     \
    "    return output;\n"                            \
    "}\n"

    // The two vertex texts have the same HLSL half and differ only in the GLSL position
    // expression. Under HLSL, handles get their shape from the picking geometry stage instead.
    const char* const PICKING_VERTEX = QV_EDITOR_HLSL_PICKING_VERTEX QV_EDITOR_GLSL_PICKING_VERTEX(QV_EDITOR_GLSL_SCENE_PLACE);
    const char* const HANDLE_PICKING_VERTEX =
        QV_EDITOR_HLSL_PICKING_VERTEX QV_EDITOR_GLSL_PICKING_VERTEX(QV_EDITOR_GLSL_HANDLE_PLACE);

    // Red on the selected entity, green on the other entities of the selected node.
    const char* const PICKING_PIXEL = QV_EDITOR_PRELUDE "#ifdef QV_HLSL\n" QV_EDITOR_PICKING_VERTEX_OUTPUT
        "struct PickingTargets\n"
        "{\n"
        "    uint idBuffer : SV_Target0;\n"
        "    float4 selectBuffer : SV_Target1;\n"
        "};\n"
        "PickingTargets main(PickingVertex input)\n"
        "{\n"
        "    PickingTargets output;\n"
        "    output.idBuffer = input.id.x;\n"
        "    float selected = (float)input.id.y;\n"
        "    output.selectBuffer = float4(selected, (float)input.id.z - selected, 0.0, 1.0);\n"
        "    return output;\n"
        "}\n"
        "#else\n"
        "flat in uvec4 PIX_PICKINGID;\n"
        "layout(location = 0) out uint idBuffer;\n"
        "layout(location = 1) out vec4 selectBuffer;\n"
        "void main()\n"
        "{\n"
        "    idBuffer = PIX_PICKINGID.x;\n"
        "    float selected = float(PIX_PICKINGID.y);\n"
        "    selectBuffer = vec4(selected, float(PIX_PICKINGID.z) - selected, 0.0, 1.0);\n"
        "}\n"
        "#endif\n";

    // Positions arrive already in clip space, so no matrix is needed. The GLSL output PIX_UVS is
    // linked to the pixel stage by name and must be spelled the same in SELECTION_BLEND_PIXEL.
    const char* const SCREEN_PASS_THROUGH_VERTEX = QV_EDITOR_PRELUDE "#ifdef QV_HLSL\n"
        "struct ScreenVertex\n"
        "{\n"
        "    float4 position : POSITION;\n"
        "    float2 uvs : TEXCOORD0;\n"
        "};\n"
        "struct ScreenPixel\n"
        "{\n"
        "    float4 position : SV_POSITION;\n"
        "    float2 uvs : TEXCOORD0;\n"
        "};\n"
        "ScreenPixel main(ScreenVertex input)\n"
        "{\n"
        "    ScreenPixel output;\n"
        "    output.position = input.position;\n"
        "    output.uvs = input.uvs;\n"
        "    return output;\n"
        "}\n"
        "#else\n"
        "in vec4 POSITION;\n"
        "in vec2 TEXCOORD;\n"
        "out vec2 PIX_UVS;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = POSITION;\n"
        "    PIX_UVS = TEXCOORD;\n"
        "}\n"
        "#endif\n";

    // Shows the red and green marks written by PICKING_PIXEL. Alpha is 0.5 on all pixels,
    // including those where nothing is selected, so the blend state in use decides how much of the
    // scene remains visible.
    const char* const SELECTION_BLEND_PIXEL = QV_EDITOR_PRELUDE "#ifdef QV_HLSL\n"
        "Texture2D selectionTex : register(t0);\n"
        "SamplerState defaultSampler : register(s0);\n"
        "struct ScreenPixel\n"
        "{\n"
        "    float4 position : SV_POSITION;\n"
        "    float2 uvs : TEXCOORD0;\n"
        "};\n"
        "float4 main(ScreenPixel input) : SV_TARGET\n"
        "{\n"
        "    return float4(selectionTex.Sample(defaultSampler, input.uvs).rgb, 0.5);\n"
        "}\n"
        "#else\n"
        "layout(binding = 0) uniform sampler2D selectionTex;\n"
        "in vec2 PIX_UVS;\n"
        "out vec4 OUT_COLOR;\n"
        "void main()\n"
        "{\n"
        "    OUT_COLOR = vec4(texture(selectionTex, PIX_UVS).rgb, 0.5);\n"
        "}\n"
        "#endif\n";

    // The HLSL half outputs the plain projected line and leaves the sizing to the geometry stage;
    // the GLSL half must size the line itself. Both read POSITION and COLOR as makeLineMesh lays
    // them out.
    const char* const GIZMO_VERTEX = QV_EDITOR_PRELUDE "#ifdef QV_HLSL\n" QV_EDITOR_PASS_CONSTANTS
        "struct VertexInput\n"
        "{\n"
        "    float4 position : POSITION;\n"
        "    float4 color : COLOR;\n"
        "    matrix world : WORLD_MATRIX;\n"
        "};\n"
        QV_EDITOR_GIZMO_VERTEX_OUTPUT
        "GizmoVertex main(VertexInput input)\n"
        "{\n"
        "    GizmoVertex output;\n"
        QV_EDITOR_VERTEX_PLACEMENT
        "    output.color = input.color;\n"
        "    return output;\n"
        "}\n"
        "#else\n" QV_EDITOR_GLSL_PASS_CONSTANTS
        "in vec4 POSITION;\n"
        "in vec4 COLOR;\n"
        "in mat4 WORLD_MATRIX;\n"
        "out vec4 PIX_COLOR;\n"
        "out vec4 PIX_ORIGIN_POSITION;\n"
        "void main()\n"
        "{\n"
        QV_EDITOR_GLSL_PLACEMENT(QV_EDITOR_GLSL_HANDLE_PLACE)
        "    PIX_COLOR = COLOR;\n"
        "}\n"
        "#endif\n";

    // The colour is written without lighting, so a handle looks the same from any side. The GLSL
    // half leaves the vertex stage's PIX_ORIGIN_POSITION undeclared, which the language allows for
    // an output nobody reads.
    const char* const GIZMO_PIXEL = QV_EDITOR_PRELUDE "#ifdef QV_HLSL\n" QV_EDITOR_GIZMO_VERTEX_OUTPUT
        "float4 main(GizmoVertex input) : SV_TARGET\n"
        "{\n"
        "    return input.color;\n"
        "}\n"
        "#else\n"
        "in vec4 PIX_COLOR;\n"
        "out vec4 OUT_COLOR;\n"
        "void main()\n"
        "{\n"
        "    OUT_COLOR = PIX_COLOR;\n"
        "}\n"
        "#endif\n";

// The handle shapes, sized in clip space so that the gizmo keeps its size on screen.
#define QV_EDITOR_HANDLE_SIZES \
    "#define AXIS_LENGTH 0.15\n" \
    "#define AXIS_THICKNESS 0.01\n" \
    "#define BASIS_LENGTH 0.05\n" \
    "#define HEAD_LENGTH 0.1\n" \
    "#define HEAD_THICKNESS_MULTIPLIER 1.5\n"
// Every emitted vertex carries the first line vertex's colour or id and origin.
#define QV_EDITOR_EMIT(point) "    output.position = " point ";\n    stream.Append(output);\n"
// The strip is restarted after three vertices so that the next triangle does not join onto this
// one. Each use costs three vertices of the maxvertexcount given to QV_EDITOR_GEOMETRY_MAIN.
#define QV_EDITOR_TRIANGLE(a, b, c) QV_EDITOR_EMIT(a) QV_EDITOR_EMIT(b) QV_EDITOR_EMIT(c) "    stream.RestartStrip();\n"
// Opens main and leaves its brace open for the shape macro to close. Copying input[0] into output
// fills the colour or id and the origin once; after that only the position changes. The count must
// cover all emitted vertices, because HLSL drops those beyond it and part of the handle would
// vanish.
#define QV_EDITOR_GEOMETRY_MAIN(vertex, count)                                              \
    "[maxvertexcount(" count ")]\n"                                                         \
    "void main(line " vertex " input[2], inout TriangleStream<" vertex "> stream)\n"        \
    "{\n"                                                                                   \
    "    " vertex " output = input[0];\n"
// The arrow's shaft: origin O, base B and head start H, with their side offsets.
#define QV_EDITOR_SHAFT                                                                     \
    "    float4 p0 = input[0].position;\n"                                                  \
    "    float4 p1 = input[1].position;\n"                                                  \
    "    float4 O = p0 / p0.w;\n"                                                           \
    "    float4 v = p1 - p0;\n"                                                             \
    "    float4 E = O + v * AXIS_LENGTH;\n"                                                 \
    "    float4 B = O + v * (AXIS_LENGTH * BASIS_LENGTH);\n"                                \
    "    float4 H = E - v * (AXIS_LENGTH * HEAD_LENGTH);\n"                                 \
    "    float3 along = normalize((E - O).xyz);\n"                                          \
    "    float4 t0 = normalize(cross(along, normalize(B.xyz))).xyzz * AXIS_THICKNESS;\n"    \
    "    float4 t1 = normalize(cross(along, normalize(H.xyz))).xyzz * AXIS_THICKNESS;\n"    \
    "    float4 w1 = t1 * HEAD_THICKNESS_MULTIPLIER;\n"                                     \
    QV_EDITOR_TRIANGLE("O", "B + t0", "B - t0")                                             \
    QV_EDITOR_TRIANGLE("B + t0", "H + t1", "H - t1")                                        \
    QV_EDITOR_TRIANGLE("B - t0", "B + t0", "H - t1")
#define QV_EDITOR_TRANSLATION_BODY(vertex) \
    QV_EDITOR_GEOMETRY_MAIN(vertex, "12") QV_EDITOR_SHAFT QV_EDITOR_TRIANGLE("E", "H - w1", "H + w1") "}\n"
// The shaft is the same, but a block replaces the tip: two triangles span E and H at the full head
// width, giving 9 + 6 = 15 vertices. With the numbers of the arrow the block runs from 0.135 to
// 0.15 and is 0.03 wide.
#define QV_EDITOR_SCALING_BODY(vertex)                                 \
    QV_EDITOR_GEOMETRY_MAIN(vertex, "15") QV_EDITOR_SHAFT              \
    QV_EDITOR_TRIANGLE("E + w1", "H - w1", "H + w1")                   \
    QV_EDITOR_TRIANGLE("E + w1", "E - w1", "H - w1") "}\n"
// A segment of the circle, lengthened by its thickness so that neighbours meet.
#define QV_EDITOR_ROTATION_BODY(vertex)                                                    \
    QV_EDITOR_GEOMETRY_MAIN(vertex, "6")                                                   \
    "    float4 o = input[0].originPosition;\n"                                            \
    "    float4 O = o / o.w;\n"                                                            \
    "    float4 a = input[0].position - o;\n"                                              \
    "    float4 b = input[1].position - o;\n"                                              \
    "    float4 A = O + a * AXIS_LENGTH;\n"                                                \
    "    float4 E = O + b * AXIS_LENGTH;\n"                                                \
    "    float3 d = normalize((E - A).xyz);\n"                                             \
    "    float r = abs(dot(normalize(a.xyz) * AXIS_THICKNESS, d));\n"                      \
    "    A.xyz -= d * r;\n"                                                                \
    "    E.xyz += d * r;\n"                                                                \
    "    float4 p = normalize((E - A).xyz).xyzz;\n"                                        \
    "    float4 t = float4(-p.y, p.x, p.z, p.w) * AXIS_THICKNESS;\n"                       \
    QV_EDITOR_TRIANGLE("A + t", "A - t", "E - t")                                          \
    QV_EDITOR_TRIANGLE("A + t", "E - t", "E + t") "}\n"

// The struct has to come before the shape macro, whose main names it as its vertex type.
#define QV_EDITOR_GIZMO_GEOMETRY QV_EDITOR_PRELUDE QV_EDITOR_HANDLE_SIZES QV_EDITOR_GIZMO_VERTEX_OUTPUT
// Uses the same size definitions as the drawn gizmo, so a new length or thickness changes the
// clickable area with it.
#define QV_EDITOR_PICKING_GEOMETRY QV_EDITOR_PRELUDE QV_EDITOR_HANDLE_SIZES QV_EDITOR_PICKING_VERTEX_OUTPUT

    const char* const TRANSLATION_GEOMETRY = QV_EDITOR_GIZMO_GEOMETRY QV_EDITOR_TRANSLATION_BODY("GizmoVertex");
    // Offsets are measured from originPosition, as neither end of a circle segment is the centre;
    // this is why the vertex stage passes the origin along. The unit circle shrinks to a radius of
    // 0.15. Seen face on, a segment is lengthened at both ends by about 0.01 * sin(2.8 degrees) =
    // 0.0005, just enough to close the wedge between neighbours.
    const char* const ROTATION_GEOMETRY = QV_EDITOR_GIZMO_GEOMETRY QV_EDITOR_ROTATION_BODY("GizmoVertex");
    const char* const SCALING_GEOMETRY = QV_EDITOR_GIZMO_GEOMETRY QV_EDITOR_SCALING_BODY("GizmoVertex");
    // The handle line's id goes onto all of its triangles, so a click anywhere on the arrow, not
    // just on the thin line, reads that handle's id.
    const char* const TRANSLATION_PICKING_GEOMETRY =
        QV_EDITOR_PICKING_GEOMETRY QV_EDITOR_TRANSLATION_BODY("PickingVertex");
    const char* const ROTATION_PICKING_GEOMETRY = QV_EDITOR_PICKING_GEOMETRY QV_EDITOR_ROTATION_BODY("PickingVertex");
    const char* const SCALING_PICKING_GEOMETRY = QV_EDITOR_PICKING_GEOMETRY QV_EDITOR_SCALING_BODY("PickingVertex");
}
