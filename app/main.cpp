// Quadrelle: builds the application shell, registers the scenes and runs the first one.
#include "engine/App.h"
#include "engine/World.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
    engine::App app(argc, argv);
    RegisterScenes();
    engine::World::Get().LoadScene(0);
    return app.Run();
}
