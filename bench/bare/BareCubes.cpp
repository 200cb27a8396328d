// The reference for the game's windowed benchmark: the least a program can do to show the same
// tower. One SDL window with a GL ES 3.0 context, one plain lit shader, the game's arch pieces
// in a tower of eight layers and a four-piece player piece, a colour clear, no UI, no
// background, paced to 60 frames a second like the game. It logs the same first-frame and
// pacing lines as the game's shell, so the benchmark reads both alike.
//
// quadrelle_bare [--seconds S] [--width W] [--height H] [--msaa N]
#include <GLES3/gl3.h>
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Render.h"

namespace {

// Using the model matrix directly on normals is enough because the models here only rotate and
// translate; a non-uniform scale would need the inverse transpose.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0));
}
)";

// The normal is normalized again because interpolation can shorten it. The light vector is about
// 1.11 long, so brightness runs from 0.55 on faces turned away to about 1.05 on faces turned
// straight to the light.
const char* kFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
uniform vec3 uColor;
out vec4 outColor;
void main() {
    float light = 0.55 + 0.45 * max(dot(normalize(vNormal), vec3(-0.45, 0.85, -0.55)), 0.0);
    outColor = vec4(uColor * light, 1.0);
}
)";

// Ends the process on a compile error, so callers can attach the result without checking it.
GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::fprintf(stderr, "quadrelle_bare: shader does not compile\n");
        std::exit(1);
    }
    return shader;
}

// The first match wins. A name given last, without a value, yields the fallback, while text that
// is not a number reads as 0 through atof.
double Arg(int argc, char** argv, const char* name, double fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atof(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const double seconds = Arg(argc, argv, "--seconds", 15.0);
    const int width = static_cast<int>(Arg(argc, argv, "--width", 720));
    const int height = static_cast<int>(Arg(argc, argv, "--height", 1280));
    const int samples = static_cast<int>(Arg(argc, argv, "--msaa", 0));

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "quadrelle_bare: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    SDL_Window* window =
        SDL_CreateWindow("Quadrelle reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    // A failed window leaves the context null too, so one check covers both failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "quadrelle_bare: no GL ES 3.0 window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    // Taken once the window and context exist: the first-frame time covers shader building, the
    // mesh upload and the first draw, but not SDL's start-up.
    const Clock::time_point start = Clock::now();

    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(program);
    // Uniform calls write to the program in use, so this precedes them. It stays in use for the
    // whole run.
    glUseProgram(program);
    const GLint modelLoc = glGetUniformLocation(program, "uModel");
    const GLint viewProjLoc = glGetUniformLocation(program, "uViewProj");
    const GLint colorLoc = glGetUniformLocation(program, "uColor");

    const auto mesh = engine::Mesh::ArchQuarter(1.0f, 0.92f, 1.0f, 0.06f);
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    // Bound before the buffers so that it records the index buffer and the attribute layout. It
    // stays bound, so the draw calls need no further set-up.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(engine::Vertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(engine::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::Vertex, normal)));
    const auto indexCount = static_cast<GLsizei>(mesh->indices.size());

    // The game's camera: 46 degrees high, 17 units back, pitched down 11 degrees.
    const glm::mat4 proj =
        glm::perspective(glm::radians(46.0f), static_cast<float>(width) / height, 0.3f, 120.0f);
    // The translation applies first and puts the eye at (0, 1, 17); the rotation then tilts the
    // scene up by 11 degrees, which looks like a camera pitched down.
    const glm::mat4 view = glm::rotate(glm::mat4(1.0f), glm::radians(11.0f), {1, 0, 0}) *
                           glm::translate(glm::mat4(1.0f), {0.0f, -1.0f, -17.0f});
    const glm::mat4 viewProj = proj * view;
    // Set once, since neither the camera nor the projection changes during the run.
    glUniformMatrix4fv(viewProjLoc, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);

    long long frames = 0, late = 0;
    double longest = 0.0;
    Clock::time_point deadline = start, last = start;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    bool running = true;
    while (running) {
        SDL_Event e;
        // Drains the whole queue each frame. A quit request does not cut the frame short: it is
        // still drawn and counted before the loop ends.
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        // The turn follows elapsed time rather than the frame count, so slow frames do not slow it
        // down. At 0.3 radians a second, a full turn takes about 21 s.
        const float t = std::chrono::duration<float>(Clock::now() - start).count();
        glViewport(0, 0, width, height);
        glClearColor(0.73f, 0.87f, 0.98f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Eight layers of four under a slowly turning world, and the player piece above.
        const glm::mat4 world = glm::rotate(glm::mat4(1.0f), 0.3f * t, {0, 1, 0});
        for (int layer = 0; layer < 9; ++layer) {
            // Layers 0 to 7 stack from y = -9 to y = -2; index 8 is the player piece at y = 4.
            const float y = layer < 8 ? -9.0f + static_cast<float>(layer) : 4.0f;
            for (int slot = 0; slot < 4; ++slot) {
                // Read from the right: the quarter is moved half a unit off the axis, turned to
                // its slot in steps of 90 degrees, then turned with the world. Four slots close
                // one ring.
                const glm::mat4 model =
                    world * glm::rotate(glm::mat4(1.0f), glm::radians(90.0f * slot), {0, 1, 0}) *
                    glm::translate(glm::mat4(1.0f), {0.5f, y, 0.5f});
                glUniformMatrix4fv(modelLoc, 1, GL_FALSE, glm::value_ptr(model));
                glUniform3f(colorLoc, 0.9f - 0.07f * layer, 0.4f + 0.05f * slot, 0.5f);
                glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
            }
        }
        SDL_GL_SwapWindow(window);
        const Clock::time_point shown = Clock::now();
        // The first frame has no predecessor to measure a gap from. Its wall-clock time is logged
        // as well because steady_clock readings cannot be compared with times taken from the
        // epoch.
        if (frames == 0) {
            const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::system_clock::now().time_since_epoch());
            std::fprintf(stderr,
                         "quadrelle_bare: [info] first frame shown %.1f ms after the window "
                         "opened (%lld us since the epoch)\n",
                         std::chrono::duration<double, std::milli>(shown - start).count(),
                         static_cast<long long>(sinceEpoch.count()));
        } else {
            const double gap = std::chrono::duration<double, std::milli>(shown - last).count();
            longest = std::max(longest, gap);
            // 25 ms is one and a half periods at 60 frames a second, so small jitter passes, while
            // a frame shown a whole period late, about 33 ms after the last, counts.
            if (gap > 25.0) ++late;
        }
        last = shown;
        ++frames;
        // Tested after the frame is shown and counted, so even a duration of 0 gives one frame.
        if (std::chrono::duration<double>(shown - start).count() >= seconds) break;
        // Steps from the previous deadline, not from now, so a sleep that overshoots does not
        // lengthen the following periods.
        deadline += period;
        // After a long stall the schedule restarts from now instead of rushing frames to catch up.
        // With a deadline of 100 ms and a frame shown at 130 ms, 100 is below 113.3, so the
        // deadline becomes 130 and the sleep returns at once.
        if (deadline < shown - period) deadline = shown;
        std::this_thread::sleep_until(deadline);
    }
    // The time span runs from the window's opening and so includes the wait for the first frame;
    // the longest gap does not.
    std::fprintf(stderr,
                 "quadrelle_bare: [info] %lld frames in %.2f s, longest gap %.1f ms, %lld gaps "
                 "over 25 ms\n",
                 frames, std::chrono::duration<double>(last - start).count(), longest, late);
    // The context goes before its window, and both before SDL itself shuts down.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
