# The .NET binding's source files, which a host adds to its project: the low-level layer
# (Kalvesta.cs), the board description reader and the high-level API. The build compiles
# them, the Windows dev component installs them, both from this one list.
set(KALVESTA_DOTNET_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Kalvesta.cs
    ${CMAKE_CURRENT_LIST_DIR}/BoardDescription.cs
    ${CMAKE_CURRENT_LIST_DIR}/KalvestaException.cs
    ${CMAKE_CURRENT_LIST_DIR}/Board.cs
    ${CMAKE_CURRENT_LIST_DIR}/BoardCaptures.cs
    ${CMAKE_CURRENT_LIST_DIR}/Capture.cs)
