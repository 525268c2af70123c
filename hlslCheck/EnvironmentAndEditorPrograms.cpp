/*
 * Provides the named textures that the variants draw from and into, and makes the environment
 * filter programs and the editor's programs. Sources go through loadedTexture, which describes and
 * loads a texture on first use, while targets come from namedTexture and are passed on without
 * being loaded here. The editor part creates the editor's own resources, then one program for each
 * kind in its panel.
 */
#include <hlslCheck/EngineVariants.h>

#include <QuenvarCalverin/EnvironmentRenderer.h>
#include <QuenvarCalverin/PbsEnvMapFilter.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <qvEditor/picking/AxisControl.h>
#include <qvEditor/picking/PickingResources.h>
#include <qvEditor/shaderPrograms/ShaderProgramTypes.h>
#include <qvEditor/textures/TexturePreview.h>

#include <string>

namespace qvHlslCheck
{
    namespace
    {
        // A small source is enough here, as the call is made for the programs and not for the
        // picture.
        qvGraphics::Texture* loadedMap(const char* name, bool cube) { return loadedTexture(name, 8, cube); }
    }

    qvGraphics::Texture* namedTexture(const std::string& name)
    {
        return qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name.c_str());
    }

    qvGraphics::Texture* loadedTexture(const char* name, unsigned int size, bool cube)
    {
        qvGraphics::Texture* made = namedTexture(name);
        // A texture that is already loaded keeps its first size and shape; the size and cube
        // arguments are then ignored.
        if (!made->isUnloaded())
            return made;
        // The description must be complete before load, which creates the texture from it.
        made->setWidth(size);
        made->setHeight(size);
        made->setMips(1);
        made->setTextureFormat(qvGraphics::R8G8B8A8_UNORM);
        if (cube)
            made->prepareAsCubemap();
        made->load();
        return made;
    }

    void makeEnvironmentPrograms()
    {
        // The filter of a spherical and of a cube source, and the cube map's spherical projection.
        qvCalverin::PbsEnvMapFilter::requestEnvMapFiltering(loadedMap("filterSphere", false), namedTexture("filteredSphere"), 16);
        qvCalverin::PbsEnvMapFilter::requestEnvMapFiltering(loadedMap("filterCube", true), namedTexture("filteredCube"), 16);
        // The order is reversed from the filter calls above: here the target comes first and the
        // loaded source second.
        qvCalverin::EnvironmentRenderer::cubemapToSphericalMap(namedTexture("spherical"), loadedMap("sphericalSource", true), 32, 16);
    }

    void makeEditorPrograms()
    {
        qvEditor::createPickingResources();
        qvEditor::createAxisControl();
        qvEditor::createTexturePreviewResources();
        // The program panel's defaults of each kind, as a new program of that kind gets them.
        const char* const kinds[] = {"pipeline", "geometry", "compute", "raytracing"};
        for (int editorType : {1, 2, 3, 4})
        {
            // Editor types start at 1 and the array at 0, so type 2 takes kinds[1], "geometry". A
            // new type needs an entry in both lists.
            const std::string name = std::string("editor defaults: ") + kinds[editorType - 1];
            qvGraphics::Program* program = qvGraphics::ProgramManager::getInstanceRef().createOrRetrieve(name.c_str());
            program->setFromMemory(qvEditor::defaultProgramSources(editorType));
            // Set before load, so that the compile sees the defines.
            program->setActivateCrossCompilerDefines(true);
            program->load();
        }
    }
}
