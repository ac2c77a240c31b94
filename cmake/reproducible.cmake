# reproducible_tree(TREE DATE): every file and folder in TREE, TREE itself
# too, gets the modes that the packages hold whatever the packer's umask
# (755 for folders and programs, 644 for the rest) and the one date DATE, in
# seconds since 1970: what is packed from it then depends on neither the
# machine, the user nor the clock. CPack's staged trees and the Debian
# package's both pass through here.
function(reproducible_tree tree date)
  execute_process(
    COMMAND chmod -R u=rwX,go=rX "${tree}"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND find "${tree}" -exec touch --no-dereference "--date=@${date}" {} +
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()
