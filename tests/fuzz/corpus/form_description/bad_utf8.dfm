object F: TF
  Caption = 'Ã('
end
