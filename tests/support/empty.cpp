// Keeps the support library non-empty before any helper source exists.
namespace orblix_test_support {
int anchor = 0;
}
