/*
 * Holds the GLSL text and feeding data of five built-in programs and registers each one, with its
 * shader, on request. Each public init function picks a row of BUILT_INS and hands it to
 * initBuiltIn(), which fills a Program from the row's two texts and then a Shader that uses it.
 * The row also decides which pass-buffer slots, world-matrix slot and default texture the shader
 * gets. The GLSL block and the slots added in feedPassBuffer() describe the same memory, so a
 * change to one needs the same change in the other.
 */
#include <QuenvarGraphics/gles/GlesBuiltInPrograms.h>

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics::gles
{
    namespace
    {

        // The values index BUILT_INS, so a new entry needs its row at the same position.
        // BUILT_IN_COUNT has to stay last because it sizes the table.
        enum BuiltIn
        {
            EMPTY,
            NORMAL,
            POSITION,
            UV,
            UV_NORMAL,
            BUILT_IN_COUNT
        };

// Every vertex stage declares the pass buffer, which the shader's constant buffer at slot 0 feeds.
#define QV_PASS_BUFFER_BASE "layout(std140) uniform PassBuffer\n{\n    mat4 view;\n    mat4 proj;\n    vec4 ambient;\n"
// The base text leaves the block open, so this variant only closes it while the lit one appends
// two members first.
#define QV_PASS_BUFFER QV_PASS_BUFFER_BASE "};\n"
// Under std140 view starts at byte 0, proj at 64, ambient at 128, lightDir at 144 and diffuseLight
// at 160, which makes 176 bytes for the lit block.
#define QV_LIT_PASS_BUFFER QV_PASS_BUFFER_BASE "    vec4 lightDir;\n    vec4 diffuseLight;\n};\n"
// Needs POSITION declared as vec4. GL fills a missing fourth component with 1.0, so three-float
// positions still get translated. The position program declares a vec3 and builds the vec4 itself.
#define QV_PLACE_VERTEX "    gl_Position = proj * view * WORLD_MATRIX * POSITION;\n"
// The 0.0 as fourth component keeps the translation of the world matrix out of the normal, and
// normalize() removes a length change caused by scaling.
#define QV_WORLD_NORMAL "    PIX_NORMAL = normalize((WORLD_MATRIX * vec4(NORMAL.xyz, 0.0)).xyz);\n"
// The direction runs from the light towards the surface, hence the minus: normal (0, 1, 0) and
// light (0, -1, 0) give 1.0. Surfaces turned away give a negative dot product, which is clamped to
// 0.0.
#define QV_LIGHT_INTENSITY "    float lightIntensity = clamp(dot(PIX_NORMAL, -PIX_LIGHT_DIR.xyz), 0.0, 1.0);\n"
// Lower and upper bound of alpha are both 1.0, so the result is opaque whatever goes in: (1.3,
// 0.2, -0.1, 0.4) becomes (1.0, 0.2, 0.0, 1.0). The argument must be a string literal, since it is
// joined to its neighbours by literal concatenation.
#define QV_OPAQUE_CLAMP(value) "    OUT_COLOR = clamp(" value ", vec4(0.0, 0.0, 0.0, 1.0), vec4(1.0));\n"

        // After the two names come the vertex text, the pixel text, the number of pass members,
        // the diffuse light and the texture switch. Rows stand in the order of BuiltIn. A missing
        // comma between the two stage texts would silently merge them into one string.
        const BuiltInProgram BUILT_INS[BUILT_IN_COUNT] = {
            {"QUENVAR_EMPTY_SHADER", "QUENVAR_EMPTY_PROGRAM",
             QV_PASS_BUFFER
             "in vec3 POSITION;\n"
             "in mat4 WORLD_MATRIX;\n"
             "out vec4 PIX_AMBIENT;\n"
             "void main()\n{\n    gl_Position = vec4(0.0, 0.0, 0.0, 0.0);\n}\n",
             "out vec4 OUT_COLOR;\n"
             "void main()\n{\n    OUT_COLOR = vec4(0.0, 0.0, 0.0, 0.0);\n}\n",
             0, {0.0f, 0.0f, 0.0f, 0.0f}, false},
            {"QUENVAR_NORMAL_SHADER", "QUENVAR_NORMAL_PROGRAM",
             QV_LIT_PASS_BUFFER
             "in vec4 POSITION;\n"
             "in vec4 NORMAL;\n"
             "in mat4 WORLD_MATRIX;\n"
             "out vec3 PIX_NORMAL;\n"
             "out vec4 PIX_AMBIENT;\n"
             "out vec4 PIX_LIGHT_DIR;\n"
             "out vec4 PIX_DIFFUSE;\n"
             "void main()\n{\n" QV_PLACE_VERTEX QV_WORLD_NORMAL
             "    PIX_AMBIENT = ambient;\n"
             "    PIX_LIGHT_DIR = lightDir;\n"
             "    PIX_DIFFUSE = diffuseLight;\n}\n",
             "in vec3 PIX_NORMAL;\n"
             "in vec4 PIX_AMBIENT;\n"
             "in vec4 PIX_LIGHT_DIR;\n"
             "in vec4 PIX_DIFFUSE;\n"
             "out vec4 OUT_COLOR;\n"
             "void main()\n{\n" QV_LIGHT_INTENSITY QV_OPAQUE_CLAMP("PIX_AMBIENT + PIX_DIFFUSE * lightIntensity") "}\n",
             5, {0.4f, 0.4f, 0.4f, 1.0f}, false},
            {"QUENVAR_POSITION_SHADER", "QUENVAR_POSITION_PROGRAM",
             QV_PASS_BUFFER
             "in vec3 POSITION;\n"
             "in mat4 WORLD_MATRIX;\n"
             "out vec4 PIX_AMBIENT;\n"
             "void main()\n{\n    gl_Position = proj * view * WORLD_MATRIX * vec4(POSITION, 1.0);\n}\n",
             "in vec4 PIX_AMBIENT;\n"
             "out vec4 OUT_COLOR;\n"
             "void main()\n{\n    OUT_COLOR = vec4(0.5, 0.5, 0.5, 1.0);\n}\n",
             2, {0.0f, 0.0f, 0.0f, 0.0f}, false},
            {"QUENVAR_UV_SHADER", "QUENVAR_UV_PROGRAM",
             QV_PASS_BUFFER
             "in vec4 POSITION;\n"
             "in vec2 TEXCOORD;\n"
             "in mat4 WORLD_MATRIX;\n"
             "out vec4 PIX_AMBIENT;\n"
             "out vec2 PIX_UV;\n"
             "void main()\n{\n" QV_PLACE_VERTEX
             "    PIX_AMBIENT = ambient;\n"
             "    PIX_UV = TEXCOORD;\n}\n",
             "in vec4 PIX_AMBIENT;\n"
             "in vec2 PIX_UV;\n"
             "uniform sampler2D inputTex;\n"
             "out vec4 OUT_COLOR;\n"
             "void main()\n{\n" QV_OPAQUE_CLAMP("PIX_AMBIENT * texture(inputTex, PIX_UV)") "}\n",
             3, {0.0f, 0.0f, 0.0f, 0.0f}, true},
            {"QUENVAR_UV_NORMAL_SHADER", "QUENVAR_UV_NORMAL_PROGRAM",
             QV_LIT_PASS_BUFFER
             "in vec4 POSITION;\n"
             "in vec2 TEXCOORD;\n"
             "in vec4 NORMAL;\n"
             "in mat4 WORLD_MATRIX;\n"
             "out vec4 PIX_AMBIENT;\n"
             "out vec2 PIX_UV;\n"
             "out vec3 PIX_NORMAL;\n"
             "out vec4 PIX_LIGHT_DIR;\n"
             "out vec4 PIX_DIFFUSE;\n"
             "void main()\n{\n" QV_PLACE_VERTEX
             "    PIX_AMBIENT = ambient;\n"
             "    PIX_UV = TEXCOORD;\n" QV_WORLD_NORMAL
             "    PIX_LIGHT_DIR = lightDir;\n"
             "    PIX_DIFFUSE = diffuseLight;\n}\n",
             "in vec4 PIX_AMBIENT;\n"
             "in vec2 PIX_UV;\n"
             "in vec3 PIX_NORMAL;\n"
             "in vec4 PIX_LIGHT_DIR;\n"
             "in vec4 PIX_DIFFUSE;\n"
             "uniform sampler2D inputTex;\n"
             "out vec4 OUT_COLOR;\n"
             "void main()\n{\n" QV_LIGHT_INTENSITY
                 QV_OPAQUE_CLAMP("(PIX_AMBIENT + lightIntensity * PIX_DIFFUSE) * texture(inputTex, PIX_UV)") "}\n",
             5, {0.4f, 0.4f, 0.4f, 0.4f}, true},
        };

#undef QV_PASS_BUFFER_BASE
#undef QV_PASS_BUFFER
#undef QV_LIT_PASS_BUFFER
#undef QV_PLACE_VERTEX
#undef QV_WORLD_NORMAL
#undef QV_LIGHT_INTENSITY
#undef QV_OPAQUE_CLAMP

        // Adds slots in the order in which the GLSL block declares its members, because the
        // constant buffer writes them one after another without names. With passMembers 2 only the
        // matrices are fed, 3 adds the ambient light, and 5 adds light direction and diffuse light
        // as well.
        void feedPassBuffer(Shader& shader, const BuiltInProgram& builtIn)
        {
            ConstantBuffer* buffer = shader.addConstantBuffer(0, 0);
            if (buffer == nullptr)
                return;
            // A null camera is the active render camera at render time.
            buffer->addPassMemorySlot()->setAsViewMatrix(nullptr);
            buffer->addPassMemorySlot()->setAsProjectionMatrix(nullptr);
            if (builtIn.passMembers >= 3)
                buffer->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.5f, 0.5f, 0.5f, 1.0f));
            if (builtIn.passMembers >= 5)
            {
                // Normalized because the pixel stage takes the dot product as a cosine: 0.3, -0.3,
                // 0.3 becomes roughly 0.577, -0.577, 0.577.
                buffer->addPassMemorySlot()->setFromVector(qvMaths::Vector(0.3f, -0.3f, 0.3f, 1.0f).getNormalizedVec3());
                const float* diffuse = builtIn.diffuse;
                // The fourth component differs between the lit rows but does not reach the output,
                // whose alpha is clamped to 1.0.
                buffer->addPassMemorySlot()->setFromVector(qvMaths::Vector(diffuse[0], diffuse[1], diffuse[2], diffuse[3]));
            }
        }

        // Texture and sampler are fetched by name. Each is handled on its own, so one that cannot
        // be had makes the shader forget that slot without affecting the other.
        void bindDefaultTexture(Shader& shader)
        {
            if (Texture* texture = TextureManager::getInstanceRef().createOrRetrieve("QUENVAR_DEFAULT_TEXTURE"))
                shader.setTexture(texture, 0, 0);
            else
                shader.forgetTexture(0, 0);
            if (Sampler* sampler = SamplerManager::getInstanceRef().createOrRetrieve("QUENVAR_DEFAULT_SAMPLER"))
                shader.setSampler(sampler, 0, 0);
            else
                shader.forgetSampler(0, 0);
        }

        void initBuiltIn(BuiltIn which)
        {
            const BuiltInProgram& builtIn = BUILT_INS[which];
            ShaderManager& shaders = ShaderManager::getInstanceRef();
            // A host that registered a shader under this name keeps it.
            if (shaders.get(builtIn.shaderName) != nullptr)
                return;

            // A program already registered under this name is reused, but its sources are replaced
            // and it is loaded again. Only an existing shader stops the whole initialization.
            Program* program = ProgramManager::getInstanceRef().createOrRetrieve(builtIn.programName);
            if (program != nullptr)
            {
                ProgramSourcesHolder sources;
                sources.setVertexMemory(builtIn.vertex);
                sources.setPixelMemory(builtIn.pixel);
                // The sources have to be set before load(), which works on what the program holds
                // by then.
                program->setFromMemory(sources);
                program->load();
                program->setHidden(true);
            }

            Shader* shader = shaders.createOrRetrieve(builtIn.shaderName);
            if (shader == nullptr)
                return;
            shader->setIsBuiltInShader(true);
            shader->setHidden(true);
            // The program may be null here if its creation failed; the shader is still registered,
            // without a program.
            shader->setProgram(program);
            // The empty program places every vertex at the same point and needs no matrices, so
            // its row has 0 members and it gets neither a pass buffer nor a world-matrix slot.
            if (builtIn.passMembers != 0)
            {
                feedPassBuffer(*shader, builtIn);
                shader->addInstanceMemorySlot()->setAsWorldMatrix();
            }
            if (builtIn.textured)
                bindDefaultTexture(*shader);
            // Loading comes last, once program, slots and default bindings are all in place.
            shader->load();
        }
    }

    const BuiltInProgram* getBuiltInPrograms(unsigned int& count)
    {
        // The table has static storage, so the returned pointer stays valid and must not be freed
        // by the caller.
        count = BUILT_IN_COUNT;
        return BUILT_INS;
    }

    void initBuiltInEmptyShader() { initBuiltIn(EMPTY); }
    void initBuiltInNormalShader() { initBuiltIn(NORMAL); }
    void initBuiltInPositionShader() { initBuiltIn(POSITION); }
    void initBuiltInUvShader() { initBuiltIn(UV); }
    void initBuiltInUvNormalShader() { initBuiltIn(UV_NORMAL); }
}
