// The scene table: every scene of the build, registered with the world by number.
// 0 is the first scene of the application.
#pragma once

// Registers every scene builder with engine::World.
void RegisterScenes();
