# Warning and language options shared by every target of the project.
add_library(zenta_options INTERFACE)
target_compile_features(zenta_options INTERFACE cxx_std_20)
target_compile_options(zenta_options INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic
    $<$<BOOL:${ZENTA_WERROR}>:-Werror>)
if(ZENTA_SANITIZE)
    target_compile_options(zenta_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(zenta_options INTERFACE -fsanitize=address,undefined)
endif()
