// Rasterises an SVG (or any image SDL2_image reads) to PNG, for looking at
// generated art without running the game.
//   g++ tools/svg2png.cpp $(pkg-config --cflags --libs sdl2 SDL2_image) -o /tmp/svg2png
//   /tmp/svg2png in.svg out.png
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: svg2png in.svg out.png\n");
        return 2;
    }
    SDL_Surface* surface = IMG_Load(argv[1]);
    if (!surface) {
        std::fprintf(stderr, "svg2png: cannot load %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    const int rc = IMG_SavePNG(surface, argv[2]);
    if (rc != 0) std::fprintf(stderr, "svg2png: cannot save %s: %s\n", argv[2], IMG_GetError());
    SDL_FreeSurface(surface);
    return rc == 0 ? 0 : 1;
}
