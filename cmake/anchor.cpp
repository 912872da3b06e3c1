// Gives a library target a source while its folder is still empty.
namespace {
[[maybe_unused]] int anchor = 0;
}
