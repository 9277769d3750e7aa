object A: TA
  Caption = 'open
end
