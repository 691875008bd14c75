"""Where an installation keeps its files: programs in bin/, private libraries in
lib/glimmerpane/ or lib/<multiarch>/glimmerpane/, as the build was configured."""
import glob
import os


def private_library(install_dir, name):
    """The path of the private library `name` in the installation at `install_dir`."""
    for pattern in ("lib/glimmerpane", "lib/*/glimmerpane", "lib64/glimmerpane"):
        for folder in sorted(glob.glob(os.path.join(install_dir, pattern))):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                return path
    raise RuntimeError(f"no {name} in the private library folder of {install_dir}")
