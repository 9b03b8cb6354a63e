# One precompiled header per build tree, of the Qt, QCoro and standard headers that most
# files include, shared by every target (PRECOMPILE_HEADERS_REUSE_FROM).
#
# GCC uses a precompiled header only where the macros it was made with are defined alike
# and those it looks at are not defined otherwise. So it is made with Qt Core's macros
# alone, which every target has, and holds no header that depends on which Qt modules a
# target links (QtTest's qtest.h looks at QT_GUI_LIB and QT_WIDGETS_LIB): the same header
# serves the targets with and without widgets. A target it does not fit fails to compile
# (-Werror=invalid-pch), in package builds too, rather than reading the header's text
# without the folders of its libraries. Nor does it hold <QApplication>: that redefines qApp
# as a QApplication, which a target without widgets would then cast to and refer to.
#
# Every file thus sees these declarations; the clang builds (clang-tidy, the fuzz
# targets) compile without them, so a product file that misses an include still fails.

function(kerbo_share_precompiled_headers)
  set(source ${CMAKE_BINARY_DIR}/kerbo_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  add_library(kerbo_pch OBJECT ${source})
  set_target_properties(kerbo_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  # Qt Core's macros, and of the other libraries only their folders.
  target_link_libraries(kerbo_pch PRIVATE Qt6::Core)
  target_compile_options(kerbo_pch PRIVATE -pthread)
  foreach(library IN ITEMS Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Test QCoro6::Core
                           QCoro6::Network)
    target_include_directories(kerbo_pch SYSTEM PRIVATE
      $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(kerbo_pch PRIVATE
    <memory> <optional> <functional> <vector> <algorithm> <coroutine>
    <QByteArray> <QCoreApplication> <QDateTime> <QDeadlineTimer> <QDir> <QFile> <QFileInfo>
    <QList> <QMap> <QObject> <QPointer> <QProcess> <QRandomGenerator> <QRegularExpression>
    <QSet> <QSettings> <QStandardPaths> <QString> <QStringList> <QTemporaryDir>
    <QTemporaryFile> <QTimer> <QUrl> <QVariant>
    <QSslCertificate> <QSslSocket> <QTcpSocket>
    <QCoroTask> <QCoroSignal>
    <QAction> <QComboBox> <QDialog> <QDialogButtonBox> <QGridLayout>
    <QGroupBox> <QHBoxLayout> <QIcon> <QLabel> <QLineEdit> <QMenu> <QMenuBar> <QMessageBox>
    <QPushButton> <QVBoxLayout> <QWidget>
    <QtTest/qtestcase.h> <QtTest/qsignalspy.h>)

  kerbo_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    # A Windows program of the graphical subsystem gets Qt's entry point, whose QT_NEEDS_QMAIN
    # makes Qt Gui's headers rename main: it compiles its few files without the shared header.
    get_target_property(windows_gui ${target} WIN32_EXECUTABLE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT target STREQUAL kerbo_pch AND NOT (WIN32 AND windows_gui))
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM kerbo_pch)
      # The C library's headers look at _REENTRANT, which -pthread defines: the libraries
      # that need threads give it, and so every target compiles with it.
      target_compile_options(${target} PRIVATE -pthread -Werror=invalid-pch)
    endif()
  endforeach()
endfunction()

# The targets of a folder and of the folders below it.
function(kerbo_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    kerbo_targets_in(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
