// The SDL2 backend: window, renderer, touch and mouse, audio and fonts.
namespace tb::sdl {}
