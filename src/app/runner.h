#pragma once
// Entry of the tinyband runner (options, script, trace); main() only calls it.
namespace tb {
int RunMain(int argc, char** argv);
}
